#!/bin/sh
# Every message that the sources of the renderer and the batch tool mark for
# translation (Tr, TrCount, N_, Say; the viewer's checks, whose messages the
# tools translate where they print them, mark theirs with N_) has a Spanish
# translation in tools/po/es.po that is neither missing nor fuzzy, and the
# catalogue compiles with nothing to say.
# Usage: catalogue_test.sh SOURCE_DIR
set -eu
cd "$1"
template=$(mktemp)
trap 'rm -f "$template"' EXIT
xgettext --keyword=Tr --keyword=TrCount:1,2 --keyword=N_ --keyword=Say:1 \
  --add-comments=TRANSLATORS: --from-code=UTF-8 --language=C++ --no-location -o "$template" \
  tools/*.cpp tools/replay/*.cpp viewer/saved_state.cpp
[ -s "$template" ] || { echo "FAIL: no marked message in tools/"; exit 1; }
sed -i 's/charset=CHARSET/charset=UTF-8/' "$template"
# msgcmp names each message of the sources that the catalogue lacks.
msgcmp tools/po/es.po "$template" || { echo "FAIL: tools/po/es.po lacks the messages above"; exit 1; }
# msgcmp and msgfmt take a plural message for translated when one of its
# forms is; every form must be.
empty=$(msgcat --no-wrap tools/po/es.po | awk '
  /^msgid / { header = ($0 == "msgid \"\"") }
  /^msgstr(\[[0-9]+\])? ""$/ { pending = $0; next }
  pending != "" { if ($0 !~ /^"/ && !header) print pending; pending = "" }
  END { if (pending != "" && !header) print pending }')
[ -z "$empty" ] || { echo "FAIL: tools/po/es.po has empty translations: $empty"; exit 1; }
said=$(msgfmt --check --statistics -o /dev/null tools/po/es.po 2>&1)
case "$said" in
  *fuzzy* | *untranslated* | *warning* | *error*) echo "FAIL: msgfmt says: $said"; exit 1 ;;
esac
echo "PASS: $said"
