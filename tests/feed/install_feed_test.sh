#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds a C host of the feed against it, through
# pkg-config kestrix-feed and through find_package(kestrix-feed) with kestrix::feed.
set -euo pipefail
build=$1
here=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$prefix/lib
[ -d "$prefix/lib/x86_64-linux-gnu" ] && libdir=$prefix/lib/x86_64-linux-gnu
test -L "$libdir/libkestrix-feed.so" && test -L "$libdir/libkestrix-feed.so.0"
test -f "$prefix/include/kestrix_feed.h"

export PKG_CONFIG_PATH=$libdir/pkgconfig
cc -std=c99 -Wall -Wextra -Werror "$here/consumer_feed.c" $(pkg-config --cflags --libs kestrix-feed) \
  -o "$prefix/consumer_feed_c"
LD_LIBRARY_PATH=$libdir "$prefix/consumer_feed_c"

mkdir -p "$prefix/cmake-host"
cat >"$prefix/cmake-host/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(host C)
find_package(kestrix-feed REQUIRED)
add_executable(consumer_feed_cmake "$here/consumer_feed.c")
target_link_libraries(consumer_feed_cmake PRIVATE kestrix::feed)
CMAKE
cmake -S "$prefix/cmake-host" -B "$prefix/cmake-host/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$prefix/cmake-host/build" >/dev/null
LD_LIBRARY_PATH=$libdir "$prefix/cmake-host/build/consumer_feed_cmake"
