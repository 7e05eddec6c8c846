#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up, build, start and test of Databáza kníh on Debian 12.
#
#   scripts/knihy.sh run     install what is missing, build a release, start the
#                            program in the current directory
#   scripts/knihy.sh test    install what is missing, build, run every test
#                            (also under AddressSanitizer and UndefinedBehaviorSanitizer,
#                            and the storage and index tests under ThreadSanitizer)
#   scripts/knihy.sh bench   install what is missing, build a release, run the benchmarks
#   scripts/knihy.sh windows install what is missing, cross-build the Windows program,
#                            run its tests under Wine and make its setup program and .zip
#
# Packages come from Debian's archive only; apt-get runs only when one is
# missing, through sudo when not root. `test` runs the Windows leg too
# whenever the Windows toolchain prefix is at hand (see windows_prefix).
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-}"
jobs="$(nproc 2>/dev/null || echo 2)"

build_packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-translations-l10n libgl-dev libicu-dev
                libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-extra)
test_packages=(clang-format-14 xvfb xauth xdotool xclip x11-utils python3 fonts-dejavu-core fonts-dejavu-extra
               adwaita-qt6 imagemagick clang libclang-rt-14-dev desktop-file-utils appstream dpkg-dev file
               librsvg2-bin dbus-daemon at-spi2-core python3-pyatspi python3-gi python3-xlib lintian)
bench_packages=(locales hyperfine time xvfb xauth python3 python3-xlib dbus-daemon at-spi2-core)
# The Windows build: Debian's mingw-w64 compilers (POSIX threads), Debian's
# host Qt tools (moc, rcc, uic), Wine for the tests, NSIS and zip for the
# packages, Xvfb and xdotool for the installed program's run.
windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix qt6-translations-l10n
                  binutils-mingw-w64-x86-64 qt6-base-dev qt6-base-dev-tools cmake ninja-build
                  wine wine64 nsis zip unzip xvfb xauth xdotool x11-utils imagemagick python3
                  fonts-dejavu-core xz-utils)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -q
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

configure_and_build() { # dir, extra cmake arguments...
    local dir="$1"
    shift
    cmake -S "$repo" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$jobs"
}

# The Windows toolchain prefix (Qt, ICU and GoogleTest cross-built for mingw-w64;
# scripts/windows-toolchain/README.md). A prebuilt tarball beside the
# repository (../shared/windows-toolchain/) is unpacked once into the cache,
# under its checksum; otherwise a prefix built earlier by `windows` is used.
# Prints the prefix, or nothing when there is none.
toolchain_cache="${XDG_CACHE_HOME:-$HOME/.cache}/knihy/windows-toolchain"
toolchain_tarball="$repo/../shared/windows-toolchain/knihy-mingw-qt6.4.2-icu72.tar.xz"
windows_prefix() {
    if [ -f "$toolchain_tarball" ]; then
        local sum dir
        sum="$(sha256sum "$toolchain_tarball" | cut -c1-16)"
        dir="$toolchain_cache/$sum"
        if [ ! -f "$dir/knihy-mingw/mingw-w64-x86_64.cmake" ]; then
            echo "Unpacking the Windows toolchain into $dir" >&2
            rm -rf "$dir.partial"
            mkdir -p "$dir.partial"
            tar -C "$dir.partial" -xJf "$toolchain_tarball"
            rm -rf "$dir"
            mv "$dir.partial" "$dir"
        fi
        echo "$dir/knihy-mingw"
    elif [ -f "$toolchain_cache/built/knihy-mingw/mingw-w64-x86_64.cmake" ]; then
        echo "$toolchain_cache/built/knihy-mingw"
    fi
}

# Builds the prefix from Debian's source packages, once, into the cache.
build_windows_prefix() {
    echo "No Windows toolchain prefix found: building Qt, ICU, GoogleTest, YAZ and zint for mingw-w64"
    echo "from Debian's sources into $toolchain_cache/built. This takes about 30 minutes on"
    echo "2 cores, once; later runs use the result."
    mkdir -p "$toolchain_cache/built"
    as_root env WORK="$toolchain_cache/work" JOBS="$jobs" \
        STEPS="packages sources icu qt gtest yaz zint helpers strip" \
        "$repo/scripts/windows-toolchain/build-toolchain.sh" "$toolchain_cache/built/knihy-mingw"
    if [ "$(id -u)" -ne 0 ]; then
        as_root chown -R "$(id -u):$(id -g)" "$toolchain_cache"
    fi
    rm -rf "$toolchain_cache/work"
}

# The Windows leg: the program and its tests cross-built with warnings as
# errors, the tests run under Wine (in a Wine prefix of the build's own, with
# no display), then the setup program and the .zip. Wine's server for that
# prefix is stopped at the end, whatever happened. -O2 as the Debian builds:
# GCC 12's -O3 warns falsely (-Wrestrict) inside std::string.
windows_leg() { # prefix
    local prefix="$1" dir="$repo/build/windows" launcher=()
    local started
    started="$(date +%s)"
    if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
    export WINEPREFIX="$dir/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    trap 'env -u DISPLAY wineserver -k 2>/dev/null || true' EXIT
    configure_and_build "$dir" -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DKNIHY_WERROR=ON \
        -DKNIHY_BUILD_BENCH=OFF "${launcher[@]}"
    # Wine links the prefix's Documents to $HOME when it makes the prefix:
    # a home of the build's own keeps the tests' folders out of the user's.
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$dir/wine-home"
        env -u DISPLAY HOME="$dir/wine-home" "$prefix/bin/wine-init-prefix" "$WINEPREFIX"
    fi
    # The packages first: a test installs the setup program.
    cmake --build "$dir" --target windows-packages
    (cd "$dir" && env -u DISPLAY ctest --output-on-failure -j "$jobs")
    env -u DISPLAY wineserver -k 2>/dev/null || true
    trap - EXIT
    echo "Windows leg: $(( $(date +%s) - started )) s; packages in $dir/packages"
}

case "$mode" in
run)
    install_missing "${build_packages[@]}"
    configure_and_build "$repo/build/release" -DCMAKE_BUILD_TYPE=Release \
        -DKNIHY_BUILD_TESTS=OFF -DKNIHY_BUILD_BENCH=OFF
    exec "$repo/build/release/src/ui/knihy"
    ;;
test)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    # The everyday build, warnings as errors.
    configure_and_build "$repo/build/ci" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKNIHY_WERROR=ON
    (cd "$repo/build/ci" && ctest --output-on-failure -j "$jobs")
    # The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
    configure_and_build "$repo/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DKNIHY_WERROR=ON \
        -DKNIHY_SANITIZE=ON -DKNIHY_BUILD_BENCH=OFF
    (cd "$repo/build/sanitize" && ctest --output-on-failure -j "$jobs")
    # The storage and index tests, with the sort on several threads, under
    # ThreadSanitizer; the windows stay out to keep the build short.
    configure_and_build "$repo/build/tsan" -DCMAKE_BUILD_TYPE=Debug -DKNIHY_WERROR=ON \
        -DKNIHY_TSAN=ON -DKNIHY_BUILD_UI=OFF -DKNIHY_BUILD_BENCH=OFF
    (cd "$repo/build/tsan" && ctest --output-on-failure -j "$jobs")
    # The data-file fuzzer, a short run from a fixed seed (clang's libFuzzer).
    CXX=clang++ configure_and_build "$repo/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKNIHY_WERROR=ON -DKNIHY_FUZZ=ON -DKNIHY_BUILD_UI=OFF -DKNIHY_BUILD_TESTS=OFF \
        -DKNIHY_BUILD_BENCH=OFF
    (cd "$repo/build/fuzz" && ctest --output-on-failure -j "$jobs")
    # The Windows program, when its toolchain prefix is at hand.
    prefix="$(windows_prefix)"
    if [ -n "$prefix" ]; then
        install_missing "${windows_packages[@]}"
        windows_leg "$prefix"
    else
        echo "Windows leg skipped: no toolchain prefix (neither $toolchain_tarball"
        echo "nor a prefix built by 'scripts/knihy.sh windows' in $toolchain_cache/built)."
    fi
    ;;
windows)
    install_missing "${windows_packages[@]}"
    prefix="$(windows_prefix)"
    if [ -z "$prefix" ]; then
        build_windows_prefix
        prefix="$(windows_prefix)"
    fi
    windows_leg "$prefix"
    ;;
bench)
    install_missing "${build_packages[@]}" "${bench_packages[@]}"
    if ! locale -a 2>/dev/null | grep -qi '^sk_SK\.utf-\?8$'; then
        as_root sed -i 's/^# *\(sk_SK.UTF-8 UTF-8\)/\1/' /etc/locale.gen
        grep -q '^sk_SK.UTF-8 UTF-8' /etc/locale.gen || echo 'sk_SK.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
        as_root locale-gen
    fi
    configure_and_build "$repo/build/release" -DCMAKE_BUILD_TYPE=Release -DKNIHY_BUILD_TESTS=OFF
    "$repo/bench/run-benchmarks.sh" "$repo/build/release"
    ;;
*)
    sed -n '3,17p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
