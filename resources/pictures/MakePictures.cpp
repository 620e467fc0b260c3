// Draws every registered picture into <out>/<id>.png and lists them in
// <out>/pictures.qrc under the prefix "/pictures".
#include "CPictureTable.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include <cstdio>
#include <set>

// The list is a function-local static, built on the first call, so registrars in other source
// files can add to it during static initialisation in whatever order those files are initialised.
std::vector<CPictureAdder>& PictureAdders()
{
    static std::vector<CPictureAdder> adders;
    return adders;
}

int main(int argc, char* argv[])
{
    // Qt reads the platform name when the application object is built, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ct_make_pictures <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;

    std::vector<CPictureSpec> specs;
    for (CPictureAdder adder : PictureAdders())
        adder(specs);

    std::set<int> ids;
    QString qrc = QStringLiteral("<RCC>\n<qresource prefix=\"/pictures\">\n");
    for (const CPictureSpec& spec : specs) {
        // Ids become file names, so a repeated one would overwrite an earlier picture;
        // insert().second is false for it.
        if (!ids.insert(spec.nId).second || spec.size.isEmpty()) {
            std::fprintf(stderr, "picture %d: duplicate id or empty size\n", spec.nId);
            return 1;
        }
        QImage image(spec.size, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so even a transparent ground must be filled in.
        image.fill(spec.fill);
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            spec.draw(painter, image.rect());
        }
        const QString name = QString::number(spec.nId) + QStringLiteral(".png");
        if (!image.save(out.filePath(name), "PNG"))
            return 1;
        qrc += QStringLiteral("  <file>") + name + QStringLiteral("</file>\n");
    }
    qrc += QStringLiteral("</qresource>\n</RCC>\n");

    QFile file(out.filePath(QStringLiteral("pictures.qrc")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    // The temporary stream flushes when this statement ends, so the error check below sees a
    // failed write.
    QTextStream(&file) << qrc;
    return file.error() == QFileDevice::NoError ? 0 : 1;
}
