/*
 * Holds the simulated SVs in a hash keyed by normalised path. Each SV is either a text, stored as
 * given, or a number with optional limits, a step and optional enumeration names. The define
 * functions create or replace entries; set and bump change values through applyNumber, which
 * clamps them and reports whether anything changed; text, replyValues and limitText format values
 * back out. processorDefaults builds the full processor table from the default helpers, and
 * loadJson builds a new table from JSON and assigns it only when every entry is valid.
 */
#include "svtable.h"

#include "base/constants.h"
#include "svdefaults_ferrolink.h"
#include "svdefaults_controls.h"
#include "svdefaults_scene.h"
#include "svdefaults_eq.h"
#include "svdefaults_tuning.h"
#include "svdefaults_session.h"
#include "svdefaults_autoeq.h"
#include "svdefaults_backup.h"
#include "svdefaults_presets.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace {

// Reads a number at the start of a text and ignores what follows: "12.5ms" gives 12.5, " -6 dB"
// gives -6, "dB" gives nothing, and "1e999" overflows to infinity and is refused.
std::optional<double> leadingNumber(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(0).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Normalises the leading backslashes only; an aspect suffix stays in the key.
QString keyOf(const QString& path)
{
    return SvPath::normalisedKey(path);
}

} // namespace

// The node attributes and processor-wide SVs come first, then the helper functions add their
// groups.
SvTable SvTable::processorDefaults(const QString& className)
{
    SvTable t;
    t.defineString(QStringLiteral(R"(\\this\Node\AT\Class_Name)"), className);
    t.defineString(QStringLiteral(R"(\\this\Node\AT\Instance_Name)"), QStringLiteral("Sorellan Lab"));
    t.defineString(QStringLiteral(R"(\\this\Node\AT\Software_Version)"), QStringLiteral("1.2.0"));
    t.defineString(QStringLiteral(R"(\\this\Node\AT\NodeAddress)"), QStringLiteral("1001"));

    t.defineNumber(QStringLiteral(R"(\\this\Node\SV\Configuration)"), 3, 0, 6);
    t.defineString(QStringLiteral(R"(\\this\Node\SV\MasterPassword)"), QStringLiteral("0"));
    t.defineString(QStringLiteral(R"(\\this\Node\SV\Password)"), QString());
    t.defineNumber(QStringLiteral(R"(\\this\Node\SV\Locate)"), 0, 0, 1);
    t.defineNumber(QStringLiteral(R"(\\this\Node\SV\ReconfigInProcess)"), 0, 0, 1);
    t.defineNumber(QStringLiteral(R"(\\this\Node\SV\DeviceBusy)"), 0, 0, 1);
    t.defineNumber(QStringLiteral(R"(\\this\Node\SV\BackupSystem)"), 0, 0, 1);
    t.defineNumber(QStringLiteral(R"(\\this\Node\Presets\SV\CurrentSessionPreset)"), 1, 1, 30);
    t.defineNumber(QStringLiteral(R"(\\this\Node\Presets\SV\SessionChanged)"), 0, 0, 1);
    t.defineNumber(QStringLiteral(R"(\\this\Config\ScenePresets\SV\CurrentScenePreset)"), 1, 1, 30);
    t.defineNumber(QStringLiteral(R"(\\this\Config\ScenePresets\SV\SceneChanged)"), 0, 0, 1);

    // These are texts, so any value a client sets is kept without parsing.
    t.defineString(QStringLiteral(R"(\\this\Config\IOManager\SV\ClockLocked)"), QStringLiteral("1"));
    t.defineString(QStringLiteral(R"(\\this\Config\BassManager\SV\EstimatedSPLMeter)"), QStringLiteral("75"));
    // The 0.5 step is what bump moves by: bumping "-2" from -20 gives -21.
    t.defineNumber(QStringLiteral(R"(\\this\Config\BassManager\SV\MasterGain)"), -20, -80, 10, 0.5);
    t.defineNumber(QStringLiteral(R"(\\this\Config\BassManager\SV\MasterMute)"), 0, 0, 1);
    t.defineNumber(QStringLiteral(R"(\\this\Config\BassManager\SV\MasterDim)"), 0, 0, 1);
    t.defineNumber(QStringLiteral(R"(\\this\Config\BassManager\SV\IsBassManagementEnabled)"), 1, 0, 1);

    // Input n starts on analogue input n (banks A, B, C) with no group.
    for (int i = 1; i <= 24; ++i) {
        const QString n = QString::number(i);
        t.defineNumber(SvPath::parse(INPUT_CONNECTOR_SV_PATH_FORMAT.arg(n)).key, i, 0, 304);
        t.defineNumber(SvPath::parse(INPUT_TRIM_SV_PATH_FORMAT.arg(n)).key, 0, -20, 20);
        // A text, unlike the trim beside it, so no range applies.
        t.defineString(SvPath::parse(INPUT_LEVEL_SV_PATH_FORMAT.arg(n)).key, QStringLiteral("-60"));
        t.defineNumber(SvPath::parse(INPUT_LFE_SV_PATH_FORMAT.arg(n)).key, 0, 0, 1);
        t.defineString(SvPath::parse(INPUT_CHANNELNAME_SV_PATH_FORMAT.arg(n)).key, QStringLiteral("Input %1").arg(n));
        t.defineNumber(SvPath::parse(INPUT_GROUP_SV_PATH_FORMAT.arg(n)).key, 0);
    }

    // Processor-wide audio settings. Delay times are held in seconds.
    const QString io = QStringLiteral(R"(\\this\Config\IOManager\SV\)");
    const QString bass = QStringLiteral(R"(\\this\Config\BassManager\SV\)");
    const QStringList sensitivities = { QStringLiteral("+4 dBu"), QStringLiteral("-10 dBV") };
    for (const char* bank : { "A", "B", "C" })
        t.defineEnumeration(io + QStringLiteral("InputSensitivity_") + QLatin1String(bank), sensitivities);
    t.defineEnumeration(io + QStringLiteral("ClockSource"),
                        { QStringLiteral("Internal"), QStringLiteral("AES A"), QStringLiteral("AES B"),
                          QStringLiteral("AES C"), QStringLiteral("Ferrolink") });
    // Index 1 makes 48000 the starting rate.
    t.defineEnumeration(io + QStringLiteral("SampleRate"),
                        { QStringLiteral("44100"), QStringLiteral("48000"), QStringLiteral("88200"),
                          QStringLiteral("96000") }, 1);
    t.defineEnumeration(io + QStringLiteral("SRC"), { QStringLiteral("Off"), QStringLiteral("On") });
    const QStringList filters = { QStringLiteral("Butterworth 12 dB/oct"), QStringLiteral("Butterworth 24 dB/oct"),
                                  QStringLiteral("Linkwitz-Riley 24 dB/oct") };
    // Index 2, Linkwitz-Riley, for both crossovers.
    t.defineEnumeration(bass + QStringLiteral("CrossoverFilterType"), filters, 2);
    t.defineEnumeration(bass + QStringLiteral("LfeCrossoverFilterType"), filters, 2);
    t.defineNumber(bass + QStringLiteral("CrossoverFrequency"), 80, 15.9, 20000);
    t.defineNumber(bass + QStringLiteral("LfeCrossoverFrequency"), 120, 15.9, 20000);
    t.defineNumber(QStringLiteral(R"(\\this\Config\FrameDelay\SV\FrameDelayTime)"), 0, 0, 170, 0.1);
    // The limits are in seconds: "12.5ms" stores 0.0125, while "12.5" is clamped to 0.17.
    t.defineNumber(QStringLiteral(R"(\\this\Config\TalentStrip_23_24\SV\Output_1_DelayTime)"), 0, 0, 0.17, 0.0001);

    const QStringList tunings = { QStringLiteral("Flat"), QStringLiteral("Near Field"),
                                  QStringLiteral("Mid Field"), QStringLiteral("Far Field") };
    const QStringList subTunings = { QStringLiteral("Flat"), QStringLiteral("Sub Low"),
                                     QStringLiteral("Sub Extended") };
    for (int i = 1; i <= 24; ++i) {
        const QString n = QString::number(i);
        t.defineString(SvPath::parse(OUTPUT_CHANNELNAME_SV_PATH_FORMAT.arg(n)).key, QStringLiteral("Out %1").arg(n));
        t.defineNumber(SvPath::parse(OUTPUT_GROUP_SV_PATH_FORMAT.arg(n)).key, 0);
        t.defineNumber(SvPath::parse(OUTPUT_MASTER_LEVEL_CONTROL_SV_PATH_FORMAT.arg(n)).key, 1, 0, 1);
        // Every output number 1..24 gets both a mono and a biamp block with mute, solo, profile
        // and bass-management SVs.
        for (const QString& strip : { MONO_STRIP, BIAMP_STRIP }) {
            const QString block = strip.arg(n);
            t.defineNumber(keyOf(QStringLiteral(R"(\this\Config\%1\SV\IsMuted)").arg(block)), 0, 0, 1);
            t.defineNumber(keyOf(QStringLiteral(R"(\this\Config\%1\SV\IsSoloed)").arg(block)), 0, 0, 1);
            t.defineEnumeration(SvPath::parse(OUTPUT_SPEAKER_PROFILE_SV_PATH_FORMAT.arg(block)).key, tunings);
            t.defineNumber(SvPath::parse(OUTPUT_IS_BASSMGMT_SV_PATH_FORMAT.arg(block)).key, 0, 0, 1);
        }
    }
    for (int i = 1; i <= 4; ++i) {
        const QString n = QString::number(i);
        const QString block = SUB_STRIP.arg(n);
        t.defineString(SvPath::parse(OUTPUT_SUB_CHANNELNAME_SV_PATH_FORMAT.arg(n)).key, QStringLiteral("Sub %1").arg(n));
        t.defineNumber(SvPath::parse(OUTPUT_SUB_CHANNEL_MUTE_SV_PATH_FORMAT.arg(n)).key, 0, 0, 1);
        t.defineNumber(SvPath::parse(OUTPUT_SUB_CHANNEL_SOLO_SV_PATH_FORMAT.arg(n)).key, 0, 0, 1);
        t.defineEnumeration(SvPath::parse(OUTPUT_SPEAKER_PROFILE_SV_PATH_FORMAT.arg(block)).key, subTunings);
        // One send per sub and main output, starting at the -120 minimum.
        for (int main = 1; main <= 24; ++main)
            t.defineNumber(SvPath::parse(OUTPUT_BASS_MGMT_SUB_SV_PATH_FORMAT.arg(n).arg(main)).key, -120, -120, 10);
    }
    // A later define of the same key replaces the earlier entry, so the order of these calls
    // decides which default survives.
    addFerroLinkDefaults(t);
    addControlsDefaults(t);
    addSceneDefaults(t);
    addEqDefaults(t);
    addTuningDefaults(t);
    addSessionDefaults(t);
    addBackupDefaults(t);
    addPresetDefaults(t);
    addAutoEqDefaults(t);
    return t;
}

// Returns null for an unknown key. Neither find nor set normalises, so the key must already be in
// table form.
const Sv* SvTable::find(const QString& key) const
{
    const auto it = m_svs.constFind(key);
    return it == m_svs.constEnd() ? nullptr : &it.value();
}

// Replaces any SV under the key, numeric or not, with a text that has no limits.
void SvTable::defineString(const QString& key, const QString& text)
{
    Sv sv;
    sv.text = text;
    m_svs.insert(keyOf(key), sv);
}

// The starting value passes through applyNumber, so it is clamped to min and max before it is
// stored.
void SvTable::defineNumber(const QString& key, double value, std::optional<double> min,
                           std::optional<double> max, double step)
{
    Sv sv;
    sv.numeric = true;
    sv.min = min;
    sv.max = max;
    sv.step = step;
    applyNumber(sv, value);
    m_svs.insert(keyOf(key), sv);
}

void SvTable::defineEnumeration(const QString& key, const QStringList& entries, int index)
{
    Sv sv;
    sv.numeric = true;
    sv.enumeration = entries;
    sv.min = 0;
    // An empty list still gets a 0..0 range.
    sv.max = qMax(0, entries.size() - 1);
    applyNumber(sv, index);
    m_svs.insert(keyOf(key), sv);
}

bool SvTable::applyNumber(Sv& sv, double value)
{
    // Min is applied before max, and a value is never snapped to the step. Enumeration indexes are
    // rounded after clamping, so 1.6 becomes 2.
    if (sv.min && value < *sv.min)
        value = *sv.min;
    if (sv.max && value > *sv.max)
        value = *sv.max;
    if (!sv.enumeration.isEmpty())
        value = std::round(value);
    // Returns false when the clamped value equals the stored one, so setting 40 on a 0..30 SV
    // already at 30 reports Unchanged.
    if (value == sv.number)
        return false;
    sv.number = value;
    return true;
}

SvTable::Change SvTable::set(const QString& key, const QString& value, SvPath::Aspect aspect)
{
    const auto it = m_svs.find(key);
    if (it == m_svs.end())
        return Change::Unknown;
    Sv& sv = it.value();
    // Text SVs take any text and are never Invalid.
    if (!sv.numeric) {
        if (sv.text == value)
            return Change::Unchanged;
        sv.text = value;
        return Change::Changed;
    }

    std::optional<double> number;
    // A percentage maps onto the range: "50%" on MasterGain (-80..10) gives -80 + 0.5 * 90 = -35.
    // Without both limits the number is used as it is.
    if (aspect == SvPath::Aspect::Percent) {
        number = leadingNumber(value);
        if (number && sv.min && sv.max)
            number = *sv.min + *number / 100.0 * (*sv.max - *sv.min);
    } else {
        // An exact entry name wins; otherwise the text is read as a number, which for an
        // enumeration is an index, so "1" on SampleRate selects 48000. Non-enumeration SVs have an
        // empty list and always take the number path.
        const int entry = sv.enumeration.indexOf(value);
        number = entry >= 0 ? std::optional<double>(entry) : leadingNumber(value);
        // A time given in milliseconds ("12.5ms") is stored in seconds.
        if (entry < 0 && number && value.trimmed().endsWith(QLatin1String("ms")))
            number = *number / 1000.0;
    }
    if (!number)
        return Change::Invalid;
    return applyNumber(sv, *number) ? Change::Changed : Change::Unchanged;
}

SvTable::Change SvTable::bump(const QString& key, const QString& steps)
{
    // Unknown is checked before the SV's kind, so a missing key reports Unknown and a text SV
    // reports Invalid.
    const auto it = m_svs.find(key);
    if (it == m_svs.end())
        return Change::Unknown;
    Sv& sv = it.value();
    const std::optional<double> count = leadingNumber(steps);
    if (!sv.numeric || !count)
        return Change::Invalid;
    // Moves by count times step, then clamps: "3" on a 0..1 SV with step 1 gives 1.
    return applyNumber(sv, sv.number + *count * sv.step) ? Change::Changed : Change::Unchanged;
}

QString SvTable::formatNumber(double value)
{
    // Whole numbers print without decimals (48000.0 gives "48000"); others use seven significant
    // digits, so 1/3 gives "0.3333333". The 1e15 limit keeps the cast inside qint64.
    if (std::isfinite(value) && value == std::round(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 7);
}

QString SvTable::textOf(const Sv& sv)
{
    if (!sv.numeric)
        return sv.text;
    // A number outside the enumeration list prints as a plain number.
    const int index = static_cast<int>(sv.number);
    if (index >= 0 && index < sv.enumeration.size())
        return sv.enumeration.at(index);
    return formatNumber(sv.number);
}

QString SvTable::text(const QString& key) const
{
    const Sv* sv = find(key);
    return sv ? textOf(*sv) : QString();
}

QStringList SvTable::replyValues(const QString& key) const
{
    const Sv* sv = find(key);
    if (!sv)
        return {};
    if (!sv->numeric)
        return { sv->text };
    // The four reply forms are the display text, six decimals, the rounded percent of the range
    // and the plain number. For MasterGain at -20 on -80..10 they are "-20", "-20.000000", "67%"
    // and "-20". Without a usable range the percent is 0%.
    double percent = 0;
    if (sv->min && sv->max && *sv->max > *sv->min)
        percent = (sv->number - *sv->min) / (*sv->max - *sv->min) * 100.0;
    return { textOf(*sv), QString::asprintf("%.6f", sv->number),
             QString::number(qRound(percent)) + QLatin1Char('%'), formatNumber(sv->number) };
}

QString SvTable::limitText(const QString& key, bool maximum) const
{
    const Sv* sv = find(key);
    if (!sv)
        return QString();
    // Empty for an unknown key or an absent limit.
    const std::optional<double>& limit = maximum ? sv->max : sv->min;
    return limit ? formatNumber(*limit) : QString();
}

bool SvTable::loadJson(const QByteArray& json, QString* error)
{
    // Stores the message when the caller asked for one and returns false, so each check can return
    // through it.
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (document.isNull())
        return fail(parseError.errorString());
    if (!document.isObject())
        return fail(QStringLiteral("the top level is not an object"));
    const QJsonObject top = document.object();
    const QJsonValue svs = top.value(QLatin1String("svs"));
    // A missing "svs" is allowed and yields no entries.
    if (!svs.isUndefined() && !svs.isObject())
        return fail(QStringLiteral("\"svs\" is not an object"));

    // The table is built aside and assigned at the end, so any failure leaves this table as it
    // was. "replace": true starts from an empty table instead of a copy.
    SvTable result;
    if (!top.value(QLatin1String("replace")).toBool())
        result = *this;

    const QJsonObject entries = svs.toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QString key = keyOf(it.key());
        const QJsonValue entry = it.value();
        auto bad = [&](const QString& why) { return fail(QStringLiteral("%1: %2").arg(it.key(), why)); };

        // A bare text or number defines a new SV of that kind with no limits. For an existing SV
        // it goes through set, so a numeric SV refuses text it cannot read while a text SV accepts
        // anything.
        if (entry.isString() || entry.isDouble()) {
            const QString value = entry.isString() ? entry.toString() : formatNumber(entry.toDouble());
            if (!result.contains(key)) {
                if (entry.isString())
                    result.defineString(key, value);
                else
                    result.defineNumber(key, entry.toDouble());
            } else if (result.set(key, value) == Change::Invalid) {
                return bad(QStringLiteral("not a value of this SV"));
            }
            continue;
        }
        if (!entry.isObject())
            return bad(QStringLiteral("expected a text, a number or an object"));

        const QJsonObject o = entry.toObject();
        const QJsonValue value = o.value(QLatin1String("value"));
        if (!value.isUndefined() && !value.isString() && !value.isDouble())
            return bad(QStringLiteral("\"value\" must be a text or a number"));

        if (o.contains(QLatin1String("enum"))) {
            const QJsonValue list = o.value(QLatin1String("enum"));
            QStringList names;
            // A non-array gives an empty list here and is refused just below.
            for (const QJsonValue& name : list.toArray()) {
                if (!name.isString())
                    return bad(QStringLiteral("\"enum\" must be a list of texts"));
                names << name.toString();
            }
            if (!list.isArray() || names.isEmpty())
                return bad(QStringLiteral("\"enum\" must be a non-empty list of texts"));
            // Without "value" the first entry is chosen.
            int index = 0;
            if (value.isString()) {
                index = names.indexOf(value.toString());
                if (index < 0)
                    return bad(QStringLiteral("\"value\" is not an entry of \"enum\""));
            } else if (value.isDouble()) {
                // toInt(-1) gives -1 for a non-integer such as 1.5, so only whole indexes pass.
                index = value.toInt(-1);
                if (index < 0 || index >= names.size())
                    return bad(QStringLiteral("\"value\" is not an entry index"));
            }
            result.defineEnumeration(key, names, index);
            continue;
        }

        std::optional<double> limits[2];
        const char* limitNames[2] = { "min", "max" };
        for (int i = 0; i < 2; ++i) {
            const QJsonValue limit = o.value(QLatin1String(limitNames[i]));
            if (limit.isUndefined())
                continue;
            if (!limit.isDouble())
                return bad(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(limitNames[i])));
            limits[i] = limit.toDouble();
        }
        const QJsonValue step = o.value(QLatin1String("step"));
        if (!step.isUndefined() && !step.isDouble())
            return bad(QStringLiteral("\"step\" must be a number"));
        if (limits[0] && limits[1] && *limits[0] > *limits[1])
            return bad(QStringLiteral("\"min\" is above \"max\""));

        // Only a limit, a step or a numeric value makes the SV a number; {"value": "5"} stays the
        // text "5".
        const bool numeric = limits[0] || limits[1] || !step.isUndefined() || value.isDouble();
        if (!numeric) {
            result.defineString(key, value.toString());
            continue;
        }
        // Without a value, a number starts at its minimum or 0 and is still clamped by
        // defineNumber; for example, {"max": -10} starts at -10.
        double number = limits[0].value_or(0);
        if (value.isDouble()) {
            number = value.toDouble();
        } else if (value.isString()) {
            // A text value is read by its leading number: {"value": "12 dB", "min": 0} stores 12.
            const std::optional<double> parsed = leadingNumber(value.toString());
            if (!parsed)
                return bad(QStringLiteral("\"value\" is not a number"));
            number = *parsed;
        }
        // The step defaults to 1 when absent.
        result.defineNumber(key, number, limits[0], limits[1], step.toDouble(1));
    }

    *this = result;
    return true;
}

bool SvTable::loadJsonFile(const QString& fileName, QString* error)
{
    QFile file(fileName);
    // The error text names the file before the system's reason.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    return loadJson(file.readAll(), error);
}
