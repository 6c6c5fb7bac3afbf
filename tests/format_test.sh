#!/usr/bin/env bash
# Every C++ source file is as clang-format leaves it with the committed
# .clang-format (make format applies it). Versions format differently, so the
# check is made with the version the Debian build machine has; another
# version skips it, saying so.
set -u
source_dir=${1:?usage: format_test.sh SOURCE_DIR}
want_major=14
format=$(command -v clang-format-$want_major || command -v clang-format) ||
    { echo "SKIP: clang-format is missing (apt-get install clang-format)"; exit 77; }
major=$("$format" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
[ "$major" = "$want_major" ] ||
    { echo "SKIP: $format is version $major; the committed style is checked with $want_major"; exit 77; }
cd "$source_dir" || exit 1
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no source files found under $source_dir"; exit 1; }
unformatted=()
for f in "${files[@]}"; do
    "$format" --style=file "$f" | cmp -s - "$f" || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "FAIL: ${#unformatted[@]} of ${#files[@]} files differ from clang-format (run make format):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
echo "all ${#files[@]} source files are formatted"
