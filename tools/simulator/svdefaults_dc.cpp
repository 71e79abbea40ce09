/*
 * Builds the SV table a desktop controller answers with: its four node attributes, a Locate
 * switch, and session SVs kept as plain texts, so any text a client sets is stored as given with
 * no limits or clamping.
 */
#include "svdefaults_dc.h"

#include "base/constants.h"
#include "svtable.h"

SvTable desktopControllerDefaults(const QString& instanceName, const QString& nodeAddress)
{
    SvTable t;
    t.defineString(QStringLiteral(R"(\\this\Node\AT\Class_Name)"), TARGET_CONTROLLER_CLASS_NAME);
    t.defineString(QStringLiteral(R"(\\this\Node\AT\Instance_Name)"), instanceName);
    t.defineString(QStringLiteral(R"(\\this\Node\AT\Software_Version)"), QStringLiteral("2.0.4"));
    t.defineString(QStringLiteral(R"(\\this\Node\AT\NodeAddress)"), nodeAddress);
    // Numeric 0..1, so a set outside the range is clamped rather than rejected.
    t.defineNumber(QStringLiteral(R"(\\this\Node\SV\Locate)"), 0, 0, 1);

    // The processor node it follows ("" until bound, "0" when released).
    t.defineString(SvPath::parse(DC_CONTROLLED_NODE).key, QString());
    t.defineString(SvPath::parse(DC_LABEL_BRIGHTNESS).key, QStringLiteral("2"));
    t.defineString(SvPath::parse(DC_BUTTON_BRIGHTNESS).key, QStringLiteral("2"));
    for (const QString& lock : { DC_DISABLE_BASSMGMT, DC_DISABLE_SPKR_SOLO, DC_DISABLE_SPKR_MUTE })
        t.defineString(SvPath::parse(lock).key, QStringLiteral("0"));
    return t;
}
