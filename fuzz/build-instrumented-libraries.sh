#!/bin/sh
# Builds the metafile libraries from Debian's source packages with the same
# instrumentation as the fuzz targets (coverage for libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer), as static libraries, so that metafile_fuzzer
# measures and reaches the libraries' own code, not only our wrapper:
#
#   fuzz/build-instrumented-libraries.sh [prefix]     (default build-fuzz/instrumented)
#
# then configure the fuzzing build with what it prints. Needs clang, apt-get
# and the build dependencies of the packages (libpng-dev, libfreetype-dev,
# libfontconfig-dev). Source packages come through apt with lists of their
# own, made from the machine's package sources; the machine's lists stay as
# they are. A library whose source cannot be fetched is left out, and the
# fuzzer then links Debian's uninstrumented one.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$here/build-fuzz/instrumented}
mkdir -p "$prefix/lib" "$prefix/include"
prefix=$(cd "$prefix" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# libemf2svg reads records in place at any offset the file gives; on this
# processor that is harmless, and stopping at each such read would keep the
# fuzzer from anything deeper, so alignment alone is not checked.
flags="-g -O1 -fPIC -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=alignment"
flags="$flags -fno-sanitize-recover=undefined"

# The machine's Debian sources, for source packages.
mkdir -p "$work/sources.list.d" "$work/lists/partial"
for list in $(grep -l debian-archive-keyring /etc/apt/sources.list.d/*.sources 2>/dev/null); do
    sed -n '/^Types:.*deb/,/^$/p' "$list" | sed 's/^Types:.*/Types: deb-src/' > "$work/sources.list.d/$(basename "$list")"
done
apt() {
    apt-get -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/sources.list.d" \
        -o Dir::State::Lists="$work/lists" "$@"
}
apt update > "$work/update.log" 2>&1 || { cat "$work/update.log"; exit 1; }

# Compiles the C files given into lib$1.a in the prefix.
archive() {
    name=$1
    shift
    objects=""
    for source in "$@"; do
        object="$work/$name-$(basename "$source" .c).o"
        clang $flags $CPPFLAGS -c "$source" -o "$object"
        objects="$objects $object"
    done
    rm -f "$prefix/lib/lib$name.a"
    ar rcs "$prefix/lib/lib$name.a" $objects
}

built=""
cd "$work"
if apt source libuemf > uemf.log 2>&1; then
    uemf=$(ls -d libuemf-*/)
    CPPFLAGS="-std=c99 -I$work/$uemf"
    archive uemf "$uemf"/uemf.c "$uemf"/uemf_print.c "$uemf"/uemf_endian.c "$uemf"/uemf_safe.c \
        "$uemf"/uemf_utf.c "$uemf"/uwmf.c "$uemf"/uwmf_print.c "$uemf"/uwmf_endian.c "$uemf"/upmf.c \
        "$uemf"/upmf_print.c
    mkdir -p "$prefix/include/uemf"
    cp "$uemf"/*.h "$prefix/include/uemf/"
    built="$built uemf"
else
    echo "libuemf: no source package ($(tail -1 uemf.log))" >&2
fi

if [ -n "$built" ] && apt source libemf2svg > emf2svg.log 2>&1; then
    emf2svg=$(ls -d libemf2svg-*/)
    CPPFLAGS="-I$work/$emf2svg/inc -I$prefix/include/uemf $(pkg-config --cflags freetype2 fontconfig libpng)"
    sources=$(sed -n 's|^ *\(src/lib/[a-z0-9_]*\.c\)$|\1|p' "$emf2svg/CMakeLists.txt")
    archive emf2svg $(for source in $sources; do echo "$emf2svg/$source"; done)
    cp "$emf2svg"/inc/emf2svg.h "$prefix/include/"
    built="$built emf2svg"
else
    echo "libemf2svg: not built ($(tail -1 emf2svg.log 2>/dev/null || echo 'needs libuemf'))" >&2
fi

if apt source libwmf > wmf.log 2>&1; then
    echo "libwmf: source fetched, but its autotools build is not set up here; Debian's library stays" >&2
else
    echo "libwmf: no source package ($(tail -1 wmf.log))" >&2
fi

echo "Built:$built"
case "$built" in
*emf2svg*)
    echo "Configure the fuzzing build with:"
    echo "  -DEMF2SVG_INCLUDE_DIR=$prefix/include" \
        "'-DEMF2SVG_LIBRARY=$prefix/lib/libemf2svg.a;$prefix/lib/libuemf.a;png;freetype;fontconfig;m'"
    ;;
esac
