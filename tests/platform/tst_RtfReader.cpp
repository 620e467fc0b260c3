/*
 * Feeds small RTF texts to CRtfReader and compares the CRtfDocument it returns with answers
 * written out by hand. Most checks come in pairs: a slot ending in _data fills a table of named
 * rows, and Qt Test then runs the slot of the same name once per row, so a new case is usually one
 * more row. Text is compared through PlainText(), character formats through the Runs helper, and
 * tables by joining the text of their cells. The tests share no state, so they can run in any
 * order.
 */
#include "platform/CRtfReader.h"

#include <QTest>

// Hand-written RTF with the answers a person reads off the text: the plain
// text, the bold and italic stretches, the table cells and the pictures.
class tst_RtfReader : public QObject
{
    Q_OBJECT

    static const CRtfParagraph& Paragraph(const CRtfDocument& doc, size_t index)
    {
        // A block holds either a paragraph or a table. at() throws on a bad index and std::get on
        // a block of the other kind, so a document of the wrong shape fails the test. The
        // reference points into doc, which must outlive it.
        return std::get<CRtfParagraph>(doc.blocks.at(index));
    }

    // "text:BI" per run, B for bold, I for italic, U underline, S strike.
    static QString Runs(const CRtfDocument& doc)
    {
        // Flattens the runs of the top-level paragraphs into one string, so a row can state text
        // and format together. The flags come in the fixed order B, I, U, S; a bold italic "c"
        // reads "c:BI" and an unformatted one just "c".
        QStringList runs;
        for (const CRtfBlock& block : doc.blocks) {
            const auto* paragraph = std::get_if<CRtfParagraph>(&block);
            // Tables are passed over, so text inside cells does not show up in the result.
            if (!paragraph)
                continue;
            for (const CRtfRun& run : paragraph->runs) {
                QString flags;
                if (run.format.bold)
                    flags += u'B';
                if (run.format.italic)
                    flags += u'I';
                if (run.format.underline)
                    flags += u'U';
                if (run.format.strike)
                    flags += u'S';
                runs << (flags.isEmpty() ? run.text : run.text + u':' + flags);
            }
        }
        // A paragraph end leaves no mark of its own: the last run of one paragraph and the first
        // of the next are parted by the same bar as two runs of one paragraph.
        return runs.join(u'|');
    }

private slots:
    void readsThePlainText_data()
    {
        // The column names here must match the variable names that QFETCH uses in the slot of the
        // same name.
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraphs") << "{\\rtf1 Hello\\par World}"
                                    << "Hello\nWorld";
        // Byte A4 is the shekel sign in the Hebrew code page 1255 but the currency sign in 1252,
        // so the answer proves that the font's set was used. The input also has no \rtf1 group
        // around it.
        QTest::newRow("shekel in a Hebrew font") << "{\\fonttbl{\\f1\\fcharset177 Arial;}}\\f1\\'a4"
                                                 << QString(QChar(0x20AA));
        // The font's set wins over \ansicpg: CF is the first letter here in code page 1251, while
        // the document's 1252 would give an accented Latin I.
        QTest::newRow("Cyrillic font") << "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset204 Arial;}}"
                                          "\\f0\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}"
                                       << QString::fromUtf8("Привет");
        QTest::newRow("Greek font") << "{\\rtf1{\\fonttbl{\\f0\\fcharset161 Arial;}}\\f0\\'e1}"
                                    << QString::fromUtf8("α");
        QTest::newRow("Central European font") << "{\\rtf1{\\fonttbl{\\f0\\fcharset238 Arial;}}\\f0\\'9a}"
                                               << QString::fromUtf8("š");
        // With no font table the byte falls back to the document's code page.
        QTest::newRow("ansicpg when the font names no set") << "{\\rtf1\\ansi\\ansicpg1251 \\'c0}"
                                                            << QString::fromUtf8("А");
        // Set 0 counts as a named set, Western, and is not taken for "none given": E9 read in the
        // document's 1251 would be a Cyrillic letter.
        QTest::newRow("font set before ansicpg")
            << "{\\rtf1\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0\\'e9}" << QString::fromUtf8("é");
        // The text never selects a font, and \deff0 comes before the table that defines font 0.
        // The default font's set must still apply.
        QTest::newRow("default font's set") << "{\\rtf1\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}}\\'c0}"
                                            << QString::fromUtf8("А");
        // The nested \fname group must neither end the font entry nor lose the set read just
        // before it.
        QTest::newRow("report font entry with fname")
            << "{\\rtf1{\\fonttbl{\\f2\\fswiss\\fcharset204{\\*\\fname Arial;}Arial;}}\\f2\\'c0}"
            << QString::fromUtf8("А");
        QTest::newRow("u with uc1") << "{\\rtf1\\uc1\\u8364?x}" << QString::fromUtf8("€x");
        QTest::newRow("u with uc0") << "{\\rtf1\\uc0\\u8364 x}" << QString::fromUtf8("€x");
        // Each \'cf counts as one fallback character although it takes four characters of source,
        // so both go and the z stays.
        QTest::newRow("u with uc2 and hex fallback") << "{\\rtf1\\uc2\\u1055\\'cf\\'cfz}" << QString::fromUtf8("Пz");
        // The parameter is a signed 16-bit number: -3913 + 65536 = 61623, which is 0xF0B7.
        QTest::newRow("negative u") << "{\\rtf1\\u-3913?}" << QString(QChar(0xF0B7));
        QTest::newRow("uc is per group") << "{\\rtf1{\\uc0\\u8364}\\u8364?}" << QString::fromUtf8("€€");
        // The three braces after the delimiting space are raw data. Were they read as RTF, they
        // would close the document before the b.
        QTest::newRow("bin data is not read as RTF") << "{\\rtf1 a\\bin3 }}}b}"
                                                     << "ab";
        // Skipping a group still has to honour \bin: the two opening braces are data, and the one
        // after them closes the group. Counted as braces, they would swallow the b.
        QTest::newRow("bin in a skipped group") << "{\\rtf1 a{\\*\\blob\\bin2 {{}b}"
                                                << "ab";
        // Only two characters are left for a count of 99, so the data ends with the input.
        QTest::newRow("bin longer than the input") << "{\\rtf1 a\\bin99 xy"
                                                   << "a";
        // The first brace closes the bold group, the second the document, and the third has
        // nothing to close. The words after them are not shown.
        QTest::newRow("extra closing braces") << "{\\rtf1 {\\b bold}}} extra"
                                              << "bold";
        QTest::newRow("missing closing braces") << "{\\rtf1 {\\b open"
                                                << "open";
        // Surplus closing braces ahead of the document must not stop it from being read.
        QTest::newRow("closing braces first") << "}}}{\\rtf1 x}"
                                              << "x";
        // Numbers too large for an integer must not upset the parser. The character becomes
        // U+FFFD, and its fallback question mark is still dropped.
        QTest::newRow("huge numbers") << "{\\rtf1\\fs99999999999999999999 a\\u99999999999?b}"
                                      << QString::fromUtf16(u"a\uFFFDb");
        QTest::newRow("truncated hex") << "{\\rtf1 a\\'4"
                                       << "a";
        QTest::newRow("hex cut at the end") << "{\\rtf1 a\\'"
                                            << "a";
        QTest::newRow("lone backslash at the end") << "{\\rtf1 a\\"
                                                   << "a";
        // When no hex digits follow, only the \' is dropped and the letters after it stay as text.
        QTest::newRow("not hex") << "{\\rtf1 a\\'zz}"
                                 << "azz";
        // An unknown word is dropped alone and the text after it is kept, whereas an unknown
        // destination marked with \* goes together with its contents.
        QTest::newRow("unknown words and destinations")
            << "{\\rtf1\\unknownword42 a{\\*\\unknowndest hidden}b\\xyz-7 c}"
            << "abc";
        QTest::newRow("bidi and language words") << "{\\rtf1\\fbidis\\deflang1033\\lang1037\\rtlch a\\ltrch\\lang0149 b}"
                                                 << "ab";
        QTest::newRow("escaped braces and backslash") << "{\\rtf1 a\\\\b\\{c\\}d}"
                                                      << "a\\b{c}d";
        // \line becomes U+2028, which keeps a line break inside a paragraph apart from the "\n"
        // that PlainText() puts between paragraphs.
        QTest::newRow("tab and line") << "{\\rtf1 a\\tab b\\line c}" << QString::fromUtf16(u"a\tb\u2028c");
        QTest::newRow("raw characters beyond ASCII") << QString::fromUtf8("{\\rtf1 Überweisung \\u1088?}")
                                                     << QString::fromUtf8("Überweisung р");
        QTest::newRow("info and stylesheet") << "{\\rtf1{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}x}"
                                             << "x";
        // Bare line ends only lay out the source and add no text, unlike the next row, where a
        // backslash before the line end makes it a paragraph mark.
        QTest::newRow("line ends in the source") << "{\\rtf1 a\r\nb}"
                                                 << "ab";
        QTest::newRow("escaped line end") << "{\\rtf1 a\\\nb}"
                                          << "a\nb";
        QTest::newRow("special characters") << "{\\rtf1\\emdash\\bullet\\~\\ldblquote}"
                                            << QString::fromUtf16(u"\u2014\u2022\u00A0\u201C");
        // The instruction half of a field is hidden and only its result reaches the text.
        QTest::newRow("field shows its result") << "{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}"
                                                << "link";
        QTest::newRow("empty") << ""
                               << "";
        // A final \par ends its paragraph without opening an empty one after it. The next row
        // shows that an empty paragraph between two marks is kept.
        QTest::newRow("trailing paragraph mark") << "{\\rtf1 a\\par}"
                                                 << "a";
        QTest::newRow("empty paragraph kept") << "{\\rtf1 a\\par\\par b}"
                                              << "a\n\nb";
    }
    void readsThePlainText()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, text);
        QCOMPARE(CRtfReader::Read(rtf).PlainText(), text);
    }

    void nestingDeeperThanTheBoundIsSkipped()
    {
        // With 100000 groups the x lies beyond the nesting bound and is dropped. The y appears
        // only if the closing braces of the skipped groups are still counted, which brings the
        // reader back to the outer group.
        const int depth = 100000;
        const QString rtf = "{\\rtf1 " + QString(depth, u'{') + "x" + QString(depth, u'}') + "y}";
        QCOMPARE(CRtfReader::Read(rtf).PlainText(), QStringLiteral("y"));
        // Fifty groups must stay within the bound, so ordinary nesting loses no text.
        const QString shallow = "{\\rtf1 " + QString(50, u'{') + "x" + QString(50, u'}') + "y}";
        QCOMPARE(CRtfReader::Read(shallow).PlainText(), QStringLiteral("xy"));
    }

    void bytesDecodeAsUtf8OrOneCharacterPerByte()
    {
        // C3 A9 is valid UTF-8 for one character.
        QCOMPARE(CRtfReader::ReadBytes(QByteArray("{\\rtf1 \xc3\xa9}")).PlainText(), QString::fromUtf8("é"));
        // A lone E9 before a brace is not valid UTF-8, so each byte becomes the character of the
        // same number, here U+00E9.
        QCOMPARE(CRtfReader::ReadBytes(QByteArray("{\\rtf1 \xe9}")).PlainText(), QString(QChar(0xE9)));
    }

    void readsBoldAndItalicStretches_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("runs");
        // Formats follow the groups: c inherits bold and adds italic, and d is plain again once
        // both groups have closed. The second half switches the same formats with \b0 and \i0,
        // without groups.
        QTest::newRow("groups") << "{\\rtf1 a{\\b b{\\i c}}d\\b e\\b0 f\\i g\\i0}"
                                << "a|b:B|c:BI|d|e:B|f|g:I";
        QTest::newRow("plain resets") << "{\\rtf1\\b\\i a\\plain b}"
                                      << "a:BI|b";
        QTest::newRow("underline and strike") << "{\\rtf1\\ul a\\ulnone b\\strike c\\strike0 d\\uldb e\\ul0 f}"
                                              << "a:U|b|c:S|d|e:U|f";
        // The dropped fallback character must neither end the bold stretch nor leave a run of its
        // own.
        QTest::newRow("uc fallback keeps the format") << "{\\rtf1 x\\b\\u8364?\\b0 y}"
                                                      << QString::fromUtf8("x|€:B|y");
    }
    void readsBoldAndItalicStretches()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, runs);
        QCOMPARE(Runs(CRtfReader::Read(rtf)), runs);
    }

    void readsSizesColoursAndFonts()
    {
        // The colour table opens with an empty entry, so entry 0 means no colour, \cf1 is the red
        // and \cb2 the blue. Before b the text changes size, font and both colours, and before c
        // the zero forms put them all back.
        const CRtfDocument doc = CRtfReader::Read(
            u"{\\rtf1\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier New;}}"
            u"{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}"
            u"a\\fs40\\f1\\cf1\\cb2 b\\cf0\\cb0\\f0\\fs0 c\\cf7 d}");
        const auto& runs = Paragraph(doc, 0).runs;
        QCOMPARE(runs.size(), size_t(3)); // c and d share a format: colour 7 is beyond the table
        QCOMPARE(runs[0].text, QStringLiteral("a"));
        QCOMPARE(runs[0].format.face, QStringLiteral("Arial"));
        // No size has been given yet, which is reported as 0. \fs counts half points, so the 40
        // below stands for 20 points.
        QCOMPARE(runs[0].format.halfPoints, 0);
        QVERIFY(!runs[0].format.color.valid);
        QCOMPARE(runs[1].format.face, QStringLiteral("Courier New"));
        QCOMPARE(runs[1].format.halfPoints, 40);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments. The colour packs as red, green, blue: 255, 0, 0 is 0xFF0000, and 0, 128, 255
        // is 0x0080FF.
        QCOMPARE(runs[1].format.color, (CRtfColor{true, 0xFF0000}));
        QCOMPARE(runs[1].format.background, (CRtfColor{true, 0x0080FF}));
        QCOMPARE(runs[2].text, QStringLiteral("cd"));
        QVERIFY(!runs[2].format.color.valid);
        QCOMPARE(runs[2].format.halfPoints, 0);
    }

    // A font's name written in escaped bytes reads in the code page of the
    // font's own character set, the document's where it names none.
    void readsFontNamesInTheirCharacterSet_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("face");
        // The set named by the font decides here too, not the document's 1252.
        QTest::newRow("Cyrillic") << "{\\rtf1\\ansicpg1252{\\fonttbl{\\f0\\fcharset204 \\'d2\\'e8\\'ec\\'e5\\'f1;}}\\f0 x}"
                                  << QString::fromUtf8("Тимес");
        // In Shift-JIS, set 128, a pair such as 82 6C makes one character. The reader has to
        // gather the escaped bytes before decoding, because neither half means the right thing
        // alone.
        QTest::newRow("two bytes a character")
            << "{\\rtf1{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}}\\f0 x}"
            << QString::fromUtf8("ＭＳ 明朝");
        QTest::newRow("no set: the document's") << "{\\rtf1\\ansicpg1251{\\fonttbl{\\f0 \\'c0\\'e1;}}\\f0 x}"
                                                << QString::fromUtf8("Аб");
        QTest::newRow("Western") << "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Caf\\'e9;}}\\f0 x}" << QString::fromUtf8("Café");
        // The plain hyphen stands between two escaped bytes, so bytes gathered so far must be
        // decoded before it is added, or the order would change.
        QTest::newRow("bytes around a character")
            << "{\\rtf1{\\fonttbl{\\f0\\fcharset161 \\'e1-\\'e2;}}\\f0 x}" << QString::fromUtf8("α-β");
    }
    void readsFontNamesInTheirCharacterSet()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, face);
        const CRtfDocument doc = CRtfReader::Read(rtf);
        // The semicolon that ends a font entry is not part of the name.
        QCOMPARE(Paragraph(doc, 0).runs.at(0).format.face, face);
    }

    void readsParagraphFormats_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<int>("align");
        QTest::addColumn<QList<int>>("lengths"); // left, right, first, before, after
        QTest::newRow("centred") << "{\\rtf1\\qc a\\par}" << int(CRtfAlign::Center) << QList<int>{0, 0, 0, 0, 0};
        QTest::newRow("right") << "{\\rtf1\\qr a\\par}" << int(CRtfAlign::Right) << QList<int>{0, 0, 0, 0, 0};
        // No \par follows, so the end of the input must close the paragraph with its format.
        QTest::newRow("justified") << "{\\rtf1\\qj a}" << int(CRtfAlign::Justify) << QList<int>{0, 0, 0, 0, 0};
        // Lengths are in twips, 1440 to the inch, so 720 is half an inch. The first line's indent
        // may be negative, which makes it hang to the left.
        QTest::newRow("indents and spacing") << "{\\rtf1\\li720\\ri360\\fi-180\\sb120\\sa240 a}" << int(CRtfAlign::Left)
                                             << QList<int>{720, 360, -180, 120, 240};
        // The slot looks at the last block, so the centred x is passed over and the a after \pard
        // is checked.
        QTest::newRow("pard resets") << "{\\rtf1\\qc\\li720 x\\par\\pard a}" << int(CRtfAlign::Left)
                                     << QList<int>{0, 0, 0, 0, 0};
        // 31680 twips are 22 inches. Larger indents are cut to that value.
        QTest::newRow("huge indent is bounded") << "{\\rtf1\\li2000000000 a}" << int(CRtfAlign::Left)
                                                << QList<int>{31680, 0, 0, 0, 0};
    }
    void readsParagraphFormats()
    {
        QFETCH(QString, rtf);
        QFETCH(int, align);
        QFETCH(QList<int>, lengths);
        const CRtfDocument doc = CRtfReader::Read(rtf);
        // Relies on at least one block and on the last one being a paragraph. With none, size() -
        // 1 would wrap to a huge index and at() would throw.
        const CRtfParaFormat& f = Paragraph(doc, doc.blocks.size() - 1).format;
        QCOMPARE(int(f.align), align);
        QCOMPARE((QList<int>{f.leftIndent, f.rightIndent, f.firstIndent, f.spaceBefore, f.spaceAfter}), lengths);
    }

    void readsTables_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("cells"); // rows by "/", cells by "|"
        // Only the first block is compared, so the paragraph after the table is there to show that
        // it does not leak into the last cell.
        QTest::newRow("2x2 then a paragraph")
            << "{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell\\row"
               "\\trowd\\cellx1000\\cellx2000\\pard\\intbl C\\cell D\\cell\\row\\pard after\\par}"
            << "A|B/C|D";
        // \par inside a cell starts a second paragraph in that cell; only \cell moves on to the
        // next one.
        QTest::newRow("paragraphs inside a cell") << "{\\rtf1\\trowd\\cellx1000\\intbl a\\par b\\cell c\\cell\\row}"
                                                  << "a\nb|c";
        // Neither \cell nor \row follows the b, so the end of the input must finish both the cell
        // and the row.
        QTest::newRow("row without row mark") << "{\\rtf1\\trowd\\cellx1000\\intbl a\\cell b"
                                              << "a|b";
        // Cells without a \cellx of their own are kept, so no text is lost when a row defines too
        // few edges.
        QTest::newRow("more cells than edges") << "{\\rtf1\\trowd\\cellx500\\intbl a\\cell b\\cell c\\cell\\row}"
                                               << "a|b|c";
        QTest::newRow("empty cell") << "{\\rtf1\\trowd\\cellx500\\cellx900\\intbl\\cell x\\cell\\row}"
                                    << "|x";
    }
    void readsTables()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, cells);
        const CRtfDocument doc = CRtfReader::Read(rtf);
        // QVERIFY returns from the slot when it fails, which keeps front() from being called on an
        // empty list.
        QVERIFY(!doc.blocks.empty());
        const auto* table = std::get_if<CRtfTable>(&doc.blocks.front());
        QVERIFY(table);
        QStringList rows;
        for (const CRtfRow& row : table->rows) {
            QStringList texts;
            for (const CRtfCell& cell : row.cells) {
                QStringList paragraphs;
                for (const CRtfParagraph& paragraph : cell.paragraphs)
                    paragraphs << paragraph.PlainText();
                texts << paragraphs.join(u'\n');
            }
            rows << texts.join(u'|');
        }
        QCOMPARE(rows.join(u'/'), cells);
    }

    void tableCellsKeepEdgesShadingAndBorders()
    {
        // Shading and borders given before a \cellx belong to that cell alone. The first cell is
        // shaded with top and bottom borders; the second must not inherit them, and \brdrnone
        // leaves its left border off.
        const CRtfDocument doc = CRtfReader::Read(
            u"{\\rtf1{\\colortbl;\\red200\\green200\\blue200;}"
            u"\\trowd\\clcbpat1\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\cellx1500\\clbrdrl\\brdrnone\\cellx4000"
            u"\\pard\\intbl A\\cell B\\cell\\row\\pard after\\par}");
        // The \pard without \intbl ends the table, so the last paragraph becomes a block of its
        // own.
        QCOMPARE(doc.blocks.size(), size_t(2));
        const CRtfRow& row = std::get<CRtfTable>(doc.blocks[0]).rows.at(0);
        QCOMPARE(row.cells.at(0).rightEdge, 1500);
        QCOMPARE(row.cells.at(1).rightEdge, 4000);
        // 200 is 0xC8, repeated for red, green and blue.
        QCOMPARE(row.cells.at(0).shading, (CRtfColor{true, 0xC8C8C8}));
        QVERIFY(!row.cells.at(1).shading.valid);
        // The second and fourth flags are the top and bottom borders set above.
        QCOMPARE(row.cells.at(0).borders, (CRtfCellBorders{false, true, false, true}));
        QCOMPARE(row.cells.at(1).borders, CRtfCellBorders{});
        QCOMPARE(Paragraph(doc, 1).PlainText(), QStringLiteral("after"));
    }

    void readsPngPicturesAndSkipsOthers_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QByteArray>("pictures"); // all PNG bytes joined by "|"
        QTest::addColumn<QString>("text");
        // Blanks and line ends between hex digits are ignored. In the plain text the picture
        // leaves U+FFFC at its place.
        QTest::newRow("png hex") << "{\\rtf1 x{\\pict\\pngblip\\picw2\\pich2\\picwgoal30\\pichgoal30 89504E 47\r\n0a}y}"
                                 << QByteArray("\x89PNG\n") << QString::fromUtf16(u"x\uFFFCy");
        // 41 and 42 make "AB"; the last 4 has no partner and is dropped.
        QTest::newRow("odd hex digit dropped") << "{\\rtf1{\\pict\\pngblip 4142 4}}" << QByteArray("AB")
                                               << QString::fromUtf16(u"\uFFFC");
        // The four raw characters are an opening brace, a closing brace, a backslash and an x, all
        // taken as picture data and none as RTF.
        QTest::newRow("png bin") << "{\\rtf1{\\pict\\pngblip\\bin4 {}\\x}}" << QByteArray("{}\\x")
                                 << QString::fromUtf16(u"\uFFFC");
        // A picture of another kind leaves neither data nor a placeholder.
        QTest::newRow("metafile skipped") << "{\\rtf1 a{\\pict\\wmetafile8\\picw10 0102}b}" << QByteArray()
                                          << "ab";
        QTest::newRow("device-independent bitmap skipped") << "{\\rtf1 a{\\pict\\dibitmap0 0102}b}" << QByteArray()
                                                           << "ab";
        // The \shppict group must be read although \* marks it as skippable. The pair yields one
        // picture, not two.
        QTest::newRow("shape picture with fallback")
            << "{\\rtf1{\\*\\shppict{\\pict\\pngblip 0102}}{\\nonshppict{\\pict\\wmetafile8 0304}}}"
            << QByteArray("\x01\x02") << QString::fromUtf16(u"\uFFFC");
        // The end of the input finishes the picture, so the bytes read so far are kept.
        QTest::newRow("picture cut off by the end") << "{\\rtf1 a{\\pict\\pngblip 0506" << QByteArray("\x05\x06")
                                                    << QString::fromUtf16(u"a\uFFFC");
        // Without data there is no picture, and so no placeholder either.
        QTest::newRow("empty png") << "{\\rtf1 a{\\pict\\pngblip}b}" << QByteArray() << "ab";
    }
    void readsPngPicturesAndSkipsOthers()
    {
        QFETCH(QString, rtf);
        QFETCH(QByteArray, pictures);
        QFETCH(QString, text);
        const CRtfDocument doc = CRtfReader::Read(rtf);
        QByteArrayList all;
        for (const CRtfPicture& picture : doc.pictures)
            all << picture.png;
        QCOMPARE(all.join('|'), pictures);
        QCOMPARE(doc.PlainText(), text);
    }

    void pictureKeepsItsSize()
    {
        // The sizes are kept as written: pixels, goal sizes in twips, and scales in percent that
        // are not multiplied in. At 96 dots per inch a pixel is 15 twips, so 17 pixels match 255.
        // The single 00 byte matters, as a picture without data would be dropped.
        const CRtfDocument doc = CRtfReader::Read(
            u"{\\rtf1{\\pict\\pngblip\\picw17\\pich12\\picwgoal255\\pichgoal180\\picscalex50\\picscaley200 00}}");
        QCOMPARE(doc.pictures.size(), size_t(1));
        const CRtfPicture& p = doc.pictures[0];
        QCOMPARE((QList<int>{p.pixelWidth, p.pixelHeight, p.goalWidth, p.goalHeight, p.scaleX, p.scaleY}),
                 (QList<int>{17, 12, 255, 180, 50, 200}));
    }
};

// Runs with a QCoreApplication and no display. The .moc file is included because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(tst_RtfReader)
#include "tst_RtfReader.moc"
