#pragma once

// The state variables (SVs) of a simulated device.
//
// JSON format read by loadJson()/loadJsonFile():
//
//   {
//     "replace": false,
//     "svs": {
//       "\\this\\Node\\AT\\Instance_Name": "Studio A",
//       "\\this\\Node\\SV\\Configuration": 5,
//       "\\this\\Config\\BassManager\\SV\\Input_1_Gain": { "value": -3.5, "min": -20, "max": 20, "step": 0.5 },
//       "\\this\\Config\\Mono_Strip_1\\SV\\SpeakerTuning": { "value": "Near", "enum": ["Flat", "Near", "Far"] },
//       "\\this\\Config\\IOManager\\SV\\InputName_1": { "value": "Dialog" }
//     }
//   }
//
// - Keys are SV paths without aspect suffix. Any number of leading backslashes
//   is accepted (in JSON text each backslash is written twice).
// - A bare string or number sets the value of an SV that exists (numeric SVs
//   clamp it, enumerated SVs also take an entry name) and creates a string or
//   a numeric SV without limits otherwise.
// - An object defines the SV afresh: with "enum" (a list of texts) it is an
//   enumeration whose value is an entry name or index (default 0); with
//   "min", "max" or "step", or a numeric "value", it is numeric (step
//   defaults to 1); otherwise it is a string SV ("value" defaults to "").
// - "replace": true drops every SV, the built-in ones included, before the
//   file is applied; otherwise the file overrides and extends the table.
// - A file with any error changes nothing.

#include "svpath.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

struct Sv
{
    QString text; // value of a string SV
    bool numeric = false;
    double number = 0;
    std::optional<double> min;
    std::optional<double> max;
    double step = 1;
    QStringList enumeration; // entry names; the number is the entry index
};

class SvTable
{
public:
    enum class Change { Unchanged, Changed, Unknown, Invalid };

    // The built-in table of a processor, with the given class name.
    static SvTable processorDefaults(const QString& className);

    bool contains(const QString& key) const { return m_svs.contains(key); }
    const Sv* find(const QString& key) const;
    QStringList keys() const { return m_svs.keys(); }
    void clear() { m_svs.clear(); }

    // Keys are normalised (see SvPath::normalisedKey).
    void defineString(const QString& key, const QString& text);
    void defineNumber(const QString& key, double value, std::optional<double> min = {},
                      std::optional<double> max = {}, double step = 1);
    void defineEnumeration(const QString& key, const QStringList& entries, int index = 0);

    // Stores a value given in the form of the aspect: numeric SVs take a
    // number (a percentage of the range for Percent), enumerations also an
    // entry name; numbers are clamped to the limits.
    Change set(const QString& key, const QString& value, SvPath::Aspect aspect = SvPath::Aspect::None);
    // Adds a signed number of steps ("+1", "-2") to a numeric SV.
    Change bump(const QString& key, const QString& steps);

    // The values of a reply: the text of a string SV, or text, float
    // ("%.6f"), percent ("NN%") and real of a numeric SV. Empty if unknown.
    QStringList replyValues(const QString& key) const;
    // The display text: a string SV's value, a number or an entry name.
    QString text(const QString& key) const;
    // The limit as reply text; a null string if the SV has none.
    QString limitText(const QString& key, bool maximum) const;

    bool loadJson(const QByteArray& json, QString* error = nullptr);
    bool loadJsonFile(const QString& fileName, QString* error = nullptr);

    static QString formatNumber(double value);

private:
    static QString textOf(const Sv& sv);
    static bool applyNumber(Sv& sv, double value);

    QMap<QString, Sv> m_svs;
};
