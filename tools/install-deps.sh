#!/usr/bin/env bash
# Installs the Debian packages KESTRIM needs. Quiet when everything is
# already there.
#   tools/install-deps.sh        what building and running need (make build, make run)
#   tools/install-deps.sh test   that and the test toolchain (make test)
#   tools/install-deps.sh deb    that and what packaging needs (make deb)
#   tools/install-deps.sh web    what building the page needs (make web)
#   tools/install-deps.sh web-test  what the page's tests need besides (make test-web)
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libx11-dev libxft-dev libfontconfig-dev fonts-dejavu-core
  hershey-fonts-data console-setup-linux zlib1g-dev
  espeak-ng
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libx11-dev libxdamage-dev
  xvfb xfonts-base xdotool x11-utils imagemagick sox
  clang libclang-rt-dev clang-format python3
  desktop-file-utils appstream
)
# cpack's Debian generator finds the libraries with dpkg-shlibdeps and the
# programs with file; lintian checks the package.
deb_packages=(dpkg-dev file lintian)
# Building the page takes emscripten (which brings node), the optimiser's
# acorn and the zip library; python3 serves it (make serve-web). Only its
# tests take the browser and npm, which fetches the browser driver.
web_packages=(emscripten node-acorn python3)
web_test_packages=(chromium)
# The page's zip library: Debian's browser build of it where the release has
# one (libjs-jszip), else its sources and the bundler that makes them one
# script (cmake/web_build.cmake takes whichever is there).
if [ "${1:-}" = web ]; then
  if apt-cache show libjs-jszip >/dev/null 2>&1; then
    web_packages+=(libjs-jszip)
  else
    web_packages+=(node-jszip esbuild)
  fi
fi
case "${1:-}" in
  test) packages+=("${test_packages[@]}" "${deb_packages[@]}") ;;
  deb) packages+=("${deb_packages[@]}") ;;
  web) packages=("${web_packages[@]}") ;;
  web-test) packages=("${web_test_packages[@]}") ;;
esac
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ "${1:-}" = web-test ]; then
  # Node and npm may come from elsewhere than Debian; any on PATH will do.
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
fi
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
