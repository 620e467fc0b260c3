#include "core/CDotNetVersion.h"

#include "core/CNumberText.h"
#include "core/CRegEdit.h"

#include <QStringList>

namespace {

const QString kSetupKey = QStringLiteral("Software\\Microsoft\\NET Framework Setup\\NDP\\v3.5");

} // namespace

CDotNetVersion::CDotNetVersion() : m_major(3), m_minor(5), m_build(20404), m_revision(0) {}

CDotNetVersion::~CDotNetVersion() = default;

bool CDotNetVersion::IsInstalled()
{
    // An installation is proven by the framework's loader library, which
    // does not exist on this system; without it the answer is false before
    // the registry is ever asked.
    return false;
}

bool CDotNetVersion::IsVersionAtLeast() const
{
    return IsVersionTextAtLeast(CRegEdit().ReadString(false, kSetupKey, QStringLiteral("Version")));
}

bool CDotNetVersion::IsVersionTextAtLeast(const QString& installed) const
{
    qint32 have[4] = {0, 0, 0, 0};
    const QStringList pieces = installed.split(u'.', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < pieces.size() && i < 4; ++i)
        have[i] = CNumberText::ToInt(pieces.at(i));
    const qint32 need[4] = {m_major, m_minor, m_build, m_revision};
    for (int i = 0; i < 3; ++i) {
        if (have[i] != need[i])
            return have[i] > need[i];
    }
    return have[3] >= need[3];
}
