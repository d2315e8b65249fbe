#!/bin/sh
# Every message that the renderer's sources mark for translation (Tr, N_,
# Say) has a Spanish translation in tools/po/es.po that is neither missing
# nor fuzzy, and the catalogue compiles with nothing to say.
# Usage: catalogue_test.sh SOURCE_DIR
set -eu
cd "$1"
template=$(mktemp)
trap 'rm -f "$template"' EXIT
xgettext --keyword=Tr --keyword=N_ --keyword=Say:1 --add-comments=TRANSLATORS: \
  --from-code=UTF-8 --language=C++ --no-location -o "$template" tools/*.cpp tools/replay/*.cpp
[ -s "$template" ] || { echo "FAIL: no marked message in tools/"; exit 1; }
sed -i 's/charset=CHARSET/charset=UTF-8/' "$template"
# msgcmp names each message of the sources that the catalogue lacks.
msgcmp tools/po/es.po "$template" || { echo "FAIL: tools/po/es.po lacks the messages above"; exit 1; }
said=$(msgfmt --check --statistics -o /dev/null tools/po/es.po 2>&1)
case "$said" in
  *fuzzy* | *untranslated* | *warning* | *error*) echo "FAIL: msgfmt says: $said"; exit 1 ;;
esac
echo "PASS: $said"
