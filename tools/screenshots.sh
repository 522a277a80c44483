#!/usr/bin/env bash
# Redraws the pictures of the window's pages, the list of images and the
# dialog Prepara per la stampa in docs/, which the README and the AppStream
# metainfo show. Needs no display: the window is drawn on
# Qt's offscreen platform, with the same style and fonts as under X11.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh
QT_QPA_PLATFORM=offscreen build/app/dimvaro-screenshots docs
