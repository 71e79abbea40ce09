#!/bin/sh
# Lints every QML and JS file of the application with qmllint.
#   check.sh QMLLINT SOURCE_DIR QT_QML_IMPORT_DIR
# Every file must parse. Unqualified access (names found only through the
# dynamic scope of whoever loads a file) is an error in every file except
# those listed in tools/qmllint/unqualified-allowed.txt, which are not clean
# yet; remove a file from that list once it is.
qmllint="$1"
src="$2"
imports="$3"
allowed="$src/tools/qmllint/unqualified-allowed.txt"
status=0
cd "$src" || exit 2
files=$(find qml other -name '*.qml' -o -name '*.js' | sort)
# One run parses them all; only when it fails is each file run alone, to name
# the ones that do not parse.
if "$qmllint" $files >/dev/null 2>&1; then
    broken=""
else
    broken=$(for f in $files; do "$qmllint" "$f" >/dev/null 2>&1 || echo "$f"; done)
    [ -n "$broken" ] || { echo "syntax: qmllint failed on the files together"; "$qmllint" $files; status=1; }
fi
for f in $files; do
    if printf '%s\n' "$broken" | grep -qx "$f"; then
        echo "syntax: $f"
        "$qmllint" "$f"
        status=1
        continue
    fi
    case "$f" in *.js) continue ;; esac
    if grep -qx "$f" "$allowed"; then
        continue
    fi
    out=$("$qmllint" -U -I "$imports" "$f" 2>&1)
    if printf '%s\n' "$out" | grep -q "unqualified access"; then
        echo "unqualified access: $f"
        printf '%s\n' "$out" | grep -A2 "unqualified access"
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "qmllint: every file clean"
exit $status
