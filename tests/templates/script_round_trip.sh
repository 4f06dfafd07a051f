#!/bin/sh
# Runs the built program's `script` mode with XDG_DATA_HOME and TMPDIR
# pointing at a fresh folder: a template saved by save_config comes back from
# get_config, and the file lands in the data folder, not the temporary one.
set -eu
program="$1"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

cat > "$folder/in.jsonl" <<'LINES'
{"command":"get_config","args":{"filePath":"C:\\账套\\序时账.xlsx","sheetType":"序时账"}}
{"command":"save_config","args":{"fileName":"C:\\账套\\序时账.xlsx","sheetName":"序时账","columns":[{"background":"#efefef","dataKey":0,"title":"科目编号","label":"必选","width":160}],"clearing":{"year":2022,"account_num":"1000","account_name":"客商辅助","before_num":1,"after_num":0,"column_name":"","keywords":""},"borrowing":[],"checkbox":false}}
{"command":"get_config","args":{"filePath":"C:\\账套\\序时账.xlsx","sheetType":"序时账"}}
LINES
cat > "$folder/expected.jsonl" <<'LINES'
{"command":"get_config","reply":[201,null]}
{"command":"save_config","reply":null}
{"command":"get_config","reply":[200,{"columns_name":[{"title":"科目编号","label":"必选"}],"year":2022,"account_num":"1000","account_name":"客商辅助","before_num":1,"after_num":0,"column_name":"","keywords":"","borrow_direction":[],"checkbox":false}]}
LINES

mkdir "$folder/tmp" "$folder/data"
XDG_DATA_HOME="$folder/data" TMPDIR="$folder/tmp" "$program" script "$folder/in.jsonl" > "$folder/out.jsonl"
diff "$folder/expected.jsonl" "$folder/out.jsonl"
grep -q '"C:\\\\账套\\\\序时账.xlsx": {' "$folder/data/tabrivo/tabrivo_temp.json"
test ! -e "$folder/tmp/tabrivo_temp.json"
