/*
 * Fills in preset and demo values: addSessionDefaults defines the 30 session-preset names, while
 * addDemoState changes SVs through SvTable::set, which leaves out any key not in the table and
 * parses, clamps or rejects each value by that SV's own definition, and it redefines the scene and
 * session names as texts. The paths here carry one leading backslash, and key() turns them into
 * the two-backslash table keys.
 */
#include "svdefaults_session.h"

#include "base/constants.h"
#include "svtable.h"

#include <QStringList>

namespace {

QString key(const QString& path)
{
    return SvPath::parse(path).key;
}

// Fills the format's %1 with n, then strips the aspect.
QString nth(const QString& format, int n)
{
    return key(format.arg(n));
}

const QString Presets = QStringLiteral(R"(\this\Config\ScenePresets\SV\)");

} // namespace

void addSessionDefaults(SvTable& table)
{
    for (int n = 1; n <= 30; ++n)
        table.defineString(key(PRESET_SV_PATH_FORMAT.arg(n)), QStringLiteral("Session %1").arg(n));
}

void addDemoState(SvTable& table)
{
    const QStringList inputs = { "Kick", "Snare", "Hi-Hat", "Bass DI", "Guitar L", "Guitar R", "Keys L", "Keys R",
                                 "Lead Vocal", "Choir", "Lectern", "Wireless 1", "Wireless 2", "Playback L",
                                 "Playback R", "Video L", "Video R", "Ambience L", "Ambience R", "Click",
                                 "Organ L", "Organ R", "Talkback", "Spare" };
    // Drums, bass, guitars and keys, vocals, speech, playback.
    const int inputGroups[24] = { 1, 1, 1, 2, 3, 3, 3, 3, 4, 4, 5, 5, 5, 6, 6, 6, 6, 0, 0, 0, 3, 3, 0, 0 };
    // Every trim lies inside -20..20, the range processorDefaults gives the trims, so none is
    // clamped.
    const double trims[24] = { -3, -2, -6, 0, -1.5, -1.5, 0, 0, 2, 0, 4, 3, 3, -4, -4, -6, -6, 0, 0, -10, 0, 0, 0, 0 };
    for (int i = 1; i <= 24; ++i) {
        table.set(nth(INPUT_CHANNELNAME_SV_PATH_FORMAT, i), inputs.at(i - 1));
        table.set(nth(INPUT_GROUP_SV_PATH_FORMAT, i), QString::number(inputGroups[i - 1]));
        table.set(nth(INPUT_TRIM_SV_PATH_FORMAT, i), QString::number(trims[i - 1]));
        // Levels run from -13 down to -41: input 1 gives -12 - 7 = -19, and input 5 gives -12 - 35
        // % 30 = -17. processorDefaults defines input levels as texts, so the text is stored as
        // given.
        table.set(nth(INPUT_LEVEL_SV_PATH_FORMAT, i), QString::number(-12 - (i * 7) % 30));
    }

    const QStringList outputs = { "Left", "Centre", "Right", "Side L", "Side R", "Rear L", "Rear R", "Front Fill L",
                                  "Front Fill R", "Delay L", "Delay R", "Balcony L", "Balcony R", "Foyer",
                                  "Stage L", "Stage R", "Monitor 1", "Monitor 2", "Monitor 3", "Monitor 4",
                                  "Overflow", "Lobby", "Booth", "Record" };
    const int outputGroups[24] = { 1, 1, 1, 2, 2, 2, 2, 3, 3, 4, 4, 4, 4, 5, 6, 6, 7, 7, 7, 7, 5, 5, 0, 0 };
    for (int o = 1; o <= 24; ++o) {
        table.set(nth(OUTPUT_CHANNELNAME_SV_PATH_FORMAT, o), outputs.at(o - 1));
        table.set(nth(OUTPUT_GROUP_SV_PATH_FORMAT, o), QString::number(outputGroups[o - 1]));
    }
    const QStringList subs = { "Sub Left", "Sub Right", "Sub Centre", "Sub Balcony" };
    for (int s = 1; s <= 4; ++s)
        table.set(nth(OUTPUT_SUB_CHANNELNAME_SV_PATH_FORMAT, s), subs.at(s - 1));

    // The band and the vocals reach the main strips at a mix a user would set.
    const QString config = QStringLiteral(R"(\this\Config\)");
    for (const QString& block : { QStringLiteral("Mono_Strip_%1"), QStringLiteral("Biamp_Strip_%1"),
                                  QStringLiteral("Sub_Strip_%1") }) {
        // Chooses 24, 12 or 4 strips by the block's prefix.
        const int strips = block.startsWith(QLatin1String("Mono")) ? 24 : block.startsWith(QLatin1String("Biamp")) ? 12 : 4;
        for (int n = 1; n <= strips; ++n) {
            for (int m = 1; m <= 24; ++m) {
                double level = -120;
                // The cases are checked in order: the strip's own input at 0 dB, then inputs 9 and
                // 11 at -6 dB on every strip, then grouped inputs where m + n is a multiple of 6.
                // For example, strip 1 with input 5 (group 3) gets -12 - (5 % 4) * 3 = -15.
                // Ungrouped inputs stay at -120.
                if (m == n)
                    level = 0;
                else if (m == 9 || m == 11)
                    level = -6;
                else if (inputGroups[m - 1] != 0 && (m + n) % 6 == 0)
                    level = -12 - (m % 4) * 3;
                // Mix levels are defined as -120..0, so every value here stays in range.
                table.set(key(config + block.arg(n) + QStringLiteral(R"(\SV\Input_%1_MixLevel)").arg(m)),
                          QString::number(level));
            }
        }
    }

    const QStringList scenes = { "Welcome", "Walk-in Music", "Band", "Speech", "Choir", "Video", "Interval",
                                 "Reading", "Sermon", "Announcements", "Acoustic Set", "Full Band", "Encore",
                                 "Walk-out", "Rehearsal", "Soundcheck", "Theatre", "Panel", "Q and A", "Awards",
                                 "Dinner", "Dance", "Late Night", "Quiet", "Conference", "Lecture", "Film",
                                 "Emergency", "Test", "House Off" };
    const QStringList sessions = { "Sunday Service", "Concert", "Conference", "Theatre", "Wedding", "Cinema",
                                   "Rehearsal", "Youth Night", "Lecture", "Gala Dinner", "Festival", "Choir Night",
                                   "Talk Show", "Award Night", "Quiz", "Open Mic", "Film Club", "Worship Band",
                                   "School Play", "Meeting", "Dance", "Jazz Night", "Karaoke", "Panel",
                                   "Livestream", "Recording", "Installation", "Touring", "Backup", "Engineer" };
    for (int n = 1; n <= 30; ++n) {
        // defineString replaces the whole SV, so these names overwrite the "Scene n" and "Session
        // n" defaults.
        table.defineString(key(Presets + QStringLiteral("ScenePreset_%1").arg(n)), scenes.at(n - 1));
        table.defineString(key(PRESET_SV_PATH_FORMAT.arg(n)), sessions.at(n - 1));
    }
    // Session preset 1, "Sunday Service", and scene 3, "Band", start as current.
    table.set(key(QStringLiteral(R"(\this\Node\Presets\SV\CurrentSessionPreset)")), QStringLiteral("1"));
    table.set(key(Presets + QStringLiteral("CurrentScenePreset")), QStringLiteral("3"));
    table.set(key(QStringLiteral(R"(\this\Config\BassManager\SV\MasterGain)")), QStringLiteral("-12"));
}
