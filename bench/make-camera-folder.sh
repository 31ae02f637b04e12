#!/usr/bin/env bash
# Makes a folder of camera-like JPEGs for bench_photoscan: COUNT (200) pictures
# of 4000 x 3000 at quality 92 with 4:2:0 colour, each carrying the 160 x 120
# EXIF thumbnail that cameras embed; one in four is tagged as taken upright
# (orientation 6, as a phone held on its side writes it). DISTINCT (20)
# different pictures are drawn and copied under the other names, which keeps
# the making to a minute or two. Needs ImageMagick and exiftool
# (apt-get install imagemagick libimage-exiftool-perl).
# Usage: bench/make-camera-folder.sh FOLDER [COUNT [DISTINCT]]
set -euo pipefail
folder=${1:?usage: make-camera-folder.sh FOLDER [COUNT [DISTINCT]]}
count=${2:-200}
distinct=${3:-20}
mkdir -p "$folder"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for i in $(seq 0 $((distinct - 1))); do
    # Smooth fractal colour with grain: about the entropy of a photograph.
    convert -seed "$((i + 1))" -size 1000x750 plasma:fractal -resize 4000x3000! \
        -attenuate 0.4 +noise Gaussian -sampling-factor 2x2 -quality 92 "$work/p$i.jpg"
    convert "$work/p$i.jpg" -thumbnail 160x120! -quality 80 "$work/t$i.jpg"
    exiftool -q -overwrite_original -Make=Bench -Model=Camera "-ThumbnailImage<=$work/t$i.jpg" "$work/p$i.jpg"
done
for n in $(seq 1 "$count"); do
    name=$(printf 'IMG_%04d.JPG' "$n")
    cp "$work/p$((n % distinct)).jpg" "$folder/$name"
    if [ $((n % 4)) -eq 0 ]; then
        exiftool -q -overwrite_original -Orientation#=6 "$folder/$name"
    fi
done
echo "$count pictures in $folder"
