#!/usr/bin/env bash
# CPack's strip for the Debian package: what dh_strip does, so that the binary carries neither
# debugging symbols nor the compiler's .comment and .note sections.
exec strip --remove-section=.comment --remove-section=.note "$@"
