#pragma once

#include <QString>
#include <QStringList>

// The six speaker layouts: how the 24 physical outputs are grouped into bi-amp,
// full-range, subwoofer and aux rows, and what each row addresses. The one place
// these rules live; every output list, EQ and calibration model asks here.
class OutputConfiguration
{
public:
    static constexpr int PhysicalOutputs = 24;

    enum RowKind
    {
        NoRow = 0,
        BiAmpRow,
        FullRangeRow,
        SubRow,
        AuxRow
    };

    struct Counts
    {
        int biAmp = 0;
        int fullRange = 0;
        int sub = 0;
        int aux = 0;
        int rows() const { return biAmp + fullRange + sub + aux; }
        int mainChannels() const { return biAmp + fullRange; }
    };

    struct Row
    {
        RowKind kind = NoRow;
        int index = -1;        // 0-based position in the list
        int number = 0;        // 1-based position in the list
        int numberInKind = 0;  // restarts at 1 for each kind
        int mainChannel = 0;   // 1-based among bi-amp and full-range rows; 0 for others
        QString strip;         // "Biamp_Strip_k", "Mono_Strip_j", "Sub_Strip_s"; empty for aux
        QString label;         // "Bi-Amp k", "Full Range j", "Sub s", "Aux Left", "Aux Right"
        int firstOutput = 0;   // physical output 1..24
        int secondOutput = 0;  // the bi-amp row's second output, else 0
        bool isValid() const { return kind != NoRow; }
        QStringList connectors() const;
        // The row's name, mute and solo SVs (main rows by main channel and
        // strip, subwoofers by sub number); empty for aux rows.
        QString namePath() const;
        QString mutePath() const;
        QString soloPath() const;
    };

    // Configurations outside 1..6 have no rows.
    static Counts counts(int configuration);
    static int rowCount(int configuration);
    static Row row(int configuration, int index);
    static QString stripName(int configuration, int index);
    // Aux pair on outputs 23/24 and the talkback microphone on input 24.
    static bool isEvenConfiguration(int configuration);
    // Whether input 1..24 of a row's mix is the talkback microphone: input 24
    // of the sub rows of the even layouts, the bi-amp rows of layouts 4 and 6
    // and the full-range rows of layouts 2 and 4. Never for aux rows.
    static bool isTalkbackInput(int configuration, int index, int input);
    // "ANALOG A1".."ANALOG C8" for outputs 1..24, empty otherwise.
    static QString connectorLabel(int output);
};
