#!/bin/sh
# The folders' dependency order: each folder of src/ includes only from itself and the folders
# below it, named in the table (a folder, or one file of a folder). An include that climbs
# fails the test command.
# Argument: the source tree's top folder.
set -eu
top=$1
status=0
while read -r folder allowed; do
    for file in $(cd "$top/src" && find "$folder" -name '*.cpp' -o -name '*.h'); do
        for used in $(sed -n 's/^#include "\([a-z_]*\/[^"]*\)".*/\1/p' "$top/src/$file"); do
            case " $folder $allowed " in
            *" ${used%%/*} "* | *" $used "*) ;;
            *)
                echo "src/$file includes $used, above $folder/"
                status=1
                ;;
            esac
        done
    done
done <<'LAYERS'
core
mcastlink
formats core
link core formats
session core formats link
widgets core
paper core sim/PaperGlyphs.h
sim core paper link/LanFrames.h lan/DiscoveryProtocol.h
features core formats link session widgets sim
lan core formats link session widgets
app core formats link session widgets features lan
cli core formats link session widgets features lan sim
LAYERS
exit $status
