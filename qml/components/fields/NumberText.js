.pragma library

// The one reading of typed number text: "," is the decimal point as "." is.

// Spaces a copy brings around a number (not line breaks: a field is one line).
var around = "[ \\t\\u00a0]*"
var spaces = /[ \t\u00a0]/

// A typed or pasted character in words, as a sentence goes on ("a line
// break", "a space", "“;”"). The one naming of the fields' hints.
function named(c) {
    if (c === "\n" || c === "\r" || c === "\u2028" || c === "\u2029")
        return "a line break"
    if (c === " " || c === "\u00a0")
        return "a space"
    if (c === "\t")
        return "a tab"
    if (c < " " || c === "\u007f")
        return "a control character"
    return "\u201c" + c + "\u201d"
}

// The first thing in t that no number of this shape takes, in words ("“;”",
// "A line break"); "" when t is typable.
function notTaken(t, signed, decimals) {
    var s = String(t)
    var start = 0, end = s.length
    while (start < end && spaces.test(s.charAt(start)))
        ++start
    while (end > start && spaces.test(s.charAt(end - 1)))
        --end
    var point = false
    for (var i = start; i < end; ++i) {
        var c = s.charAt(i)
        if (c >= "0" && c <= "9")
            continue
        if (i === start && (c === "+" || (signed && (c === "-" || c === "\u2212"))))
            continue
        if ((c === "." || c === ",") && decimals > 0 && !point) {
            point = true
            continue
        }
        // A character beyond the first plane comes whole.
        var code = c.charCodeAt(0)
        if (code >= 0xd800 && code < 0xdc00 && i + 1 < end)
            c += s.charAt(i + 1)
        // A number field shows a pasted line break as "\u21b5".
        var words = named(c === "\u21b5" ? "\n" : c)
        return words.charAt(0).toUpperCase() + words.slice(1)
    }
    return ""
}

// Whether t may still become a number as typed: spaces around it, a sign
// where signed ("-", the typographic minus, or "+", which any field takes),
// digits, and with decimals one point and any digits after it (a number with
// more decimals than the field has is rounded on commit).
function typable(t, signed, decimals) {
    return notTaken(t, signed, decimals) === ""
}

// t as the number to send: the point as ".", rounded half away from zero to
// the given decimals, without leading or trailing zeros and without the sign
// of a zero ("05" is "5", "-0" is "0", "5." is "5", "+5" and " 5 " are "5",
// "\u22125" is "-5"); "" when t is no number.
function normalise(t, decimals) {
    var m = new RegExp("^" + around + "([-+\\u2212]?)([0-9]*)(?:[.,]([0-9]*))?" + around + "$").exec(String(t))
    if (!m || (m[2] === "" && !m[3]))
        return ""
    var sign = m[1] === "+" ? "" : m[1] === "" ? "" : "-"
    var whole = m[2] === "" ? "0" : m[2]
    var fraction = m[3] || ""
    var places = Math.max(0, decimals)
    if (fraction.length > places) {
        var up = fraction.charAt(places) >= "5"
        fraction = fraction.slice(0, places)
        if (up) {
            // One more in the last place kept, carried by hand (no binary rounding).
            var digits = (whole + fraction).split("")
            var i = digits.length - 1
            while (i >= 0 && digits[i] === "9") {
                digits[i] = "0"
                --i
            }
            if (i < 0)
                digits.unshift("1")
            else
                digits[i] = String(Number(digits[i]) + 1)
            var all = digits.join("")
            whole = all.slice(0, all.length - fraction.length)
            fraction = all.slice(all.length - fraction.length)
        }
    }
    whole = whole.replace(/^0+(?=[0-9])/, "")
    fraction = fraction.replace(/0+$/, "")
    var text = fraction === "" ? whole : whole + "." + fraction
    return text === "0" ? "0" : sign + text
}

// t as a number (NaN when it is none), the point as "." or ",".
function toNumber(t) {
    var n = normalise(t, 20)
    return n === "" ? NaN : Number(n)
}
