.pragma library

// The one reading of typed number text: "," is the decimal point as "." is.

// Whether t may still become a number as typed: a sign where signed, digits,
// and with decimals one point and any digits after it (a number with more
// decimals than the field has is rounded on commit).
function typable(t, signed, decimals) {
    var sign = signed ? "-?" : ""
    var shape = decimals > 0 ? "^" + sign + "[0-9]*([.,][0-9]*)?$" : "^" + sign + "[0-9]*$"
    return new RegExp(shape).test(t)
}

// t as the number to send: the point as ".", rounded half away from zero to
// the given decimals, without leading or trailing zeros and without the sign
// of a zero ("05" is "5", "-0" is "0", "5." is "5"); "" when t is no number.
function normalise(t, decimals) {
    var m = /^\s*(-?)([0-9]*)(?:[.,]([0-9]*))?\s*$/.exec(String(t))
    if (!m || (m[2] === "" && !m[3]))
        return ""
    var sign = m[1]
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
