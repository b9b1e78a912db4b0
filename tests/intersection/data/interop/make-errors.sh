#!/usr/bin/env bash
# Makes the error-value forms beside this script (see README.md): the openpyxl forms
# by make-errors.py, then LibreOffice Calc (headless, its own profile) re-saves the
# formula forms as xlsx with their computed error values.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
/usr/bin/python3 "$here/make-errors.py"
out=$(mktemp -d)
profile=$(mktemp -d)
for f in plansheet-na plansheet-div0 outlines-na outlines-string-linebreak; do
  soffice -env:UserInstallation=file://$profile --headless --convert-to xlsx:"Calc MS Excel 2007 XML" \
    --outdir "$out" "$here/$f-openpyxl.xlsx" >/dev/null
  mv "$out/$f-openpyxl.xlsx" "$here/$f-libreoffice.xlsx"
done
rm -rf "$out" "$profile"
