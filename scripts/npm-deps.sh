#!/usr/bin/env bash
# Installs the npm packages the browser page's test needs (tests/page/
# package.json, versions locked in package-lock.json) into
# tests/page/node_modules, when they are missing.  playwright-core only: the
# test drives Debian's /usr/bin/chromium, and no browser is downloaded.
set -euo pipefail
cd "$(dirname "$0")/../tests/page"
want=$(node -p "require('./package-lock.json').packages['node_modules/playwright-core'].version")
have=$(node -p "try { require('./node_modules/playwright-core/package.json').version } catch (e) { '' }")
[ "$want" = "$have" ] && exit 0
echo "Installing the browser test's npm packages (playwright-core $want)"
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
