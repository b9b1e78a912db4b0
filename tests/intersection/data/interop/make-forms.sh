#!/usr/bin/env bash
# Makes the office-suite and openpyxl forms beside this script (see README.md):
# the openpyxl forms by make-forms.py, then LibreOffice Calc (headless, its own
# profile) re-saves the console's forms and the openpyxl formula forms as xlsx, and
# the plan sheet template the build writes (SC_TEMPLATE_DIR, by default the
# template folder beside the program in build/bin).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
templates=${SC_TEMPLATE_DIR:-$here/../../../../build/bin/template}
SC_TEMPLATE_DIR=$templates /usr/bin/python3 "$here/make-forms.py"
out=$(mktemp -d)
profile=$(mktemp -d)
for f in plansheet-console outlines-console plansheet-formula-openpyxl outlines-formula-openpyxl; do
  soffice -env:UserInstallation=file://$profile --headless --convert-to xlsx:"Calc MS Excel 2007 XML" \
    --outdir "$out" "$here/$f.xlsx" >/dev/null
done
mv "$out/plansheet-console.xlsx" "$here/plansheet-libreoffice.xlsx"
mv "$out/outlines-console.xlsx" "$here/outlines-libreoffice.xlsx"
mv "$out/plansheet-formula-openpyxl.xlsx" "$here/plansheet-formula-libreoffice.xlsx"
mv "$out/outlines-formula-openpyxl.xlsx" "$here/outlines-formula-libreoffice.xlsx"
soffice -env:UserInstallation=file://$profile --headless --convert-to xlsx:"Calc MS Excel 2007 XML" \
  --outdir "$out" "$templates/tcdv_conf_template_2010_ko.xlsx" >/dev/null
mv "$out/tcdv_conf_template_2010_ko.xlsx" "$here/plansheet-template-libreoffice.xlsx"
rm -rf "$out" "$profile"
