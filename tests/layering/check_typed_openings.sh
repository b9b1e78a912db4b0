#!/usr/bin/env bash
# Windows are handed what their openers give as one typed value (TOpenArgs): no
# opener or registration looks a setter up by comparing its name as text, and no
# window is handed an entry property through setProperty by name.
set -euo pipefail
src=$1
status=0
if out=$(grep -rnE 'setter ==|QString &setter' "$src"); then
  echo "setters found by name:"; echo "$out"; status=1
fi
if out=$(grep -rnE 'TMainOpeners::Apply\([^;]*(QStringLiteral|QLatin1String|")' "$src"); then
  echo "openings by property name:"; echo "$out"; status=1
fi
if out=$(grep -rnE 'Q_PROPERTY\(int (TCDV_ID|TcdvID|SA_ID|SaID|SaId) ' "$src"); then
  echo "entry properties published by name:"; echo "$out"; status=1
fi
((status == 0)) && echo "openings are typed"
exit $status
