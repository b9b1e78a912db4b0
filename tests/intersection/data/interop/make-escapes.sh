#!/usr/bin/env bash
# Makes the escape forms beside this script (see README.md): the openpyxl forms by
# make-escapes.py, then LibreOffice Calc (headless, its own profile) re-saves them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
/usr/bin/python3 "$here/make-escapes.py"
out=$(mktemp -d)
profile=$(mktemp -d)
for f in outlines-escapes outlines-control; do
  soffice -env:UserInstallation=file://$profile --headless --convert-to xlsx:"Calc MS Excel 2007 XML" \
    --outdir "$out" "$here/$f-openpyxl.xlsx" >/dev/null
  mv "$out/$f-openpyxl.xlsx" "$here/$f-libreoffice.xlsx"
done
rm -rf "$out" "$profile"
