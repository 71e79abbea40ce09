#pragma once

#include <QString>

// A request path split into the SV key and its aspect suffix.
//
// The key is the path without its aspect and with exactly two leading
// backslashes ("\\this\Node\SV\Configuration"), so "\this\..." and
// "\\this\..." name the same SV. Paths without a known suffix (meters) keep
// every element and have an empty aspect.
struct SvPath
{
    enum class Aspect {
        None,
        String,     // "$"
        Float,      // "f"
        Percent,    // "%"
        Real,       // "r"
        All,        // "*"
        Enumeration, // "EN"
        Step,       // "step"
        Min,        // "Min"
        Max,        // "Max"
    };

    QString key;
    Aspect aspect = Aspect::None;

    static SvPath parse(const QString& path);

    // Two leading backslashes, whatever number the path came with.
    static QString normalisedKey(const QString& path);

    // The device's own node for a node-less discovery path:
    // "\\Node\AT\X" becomes "\\this\Node\AT\X".
    static QString keyOfNodePath(const QString& path);
};
