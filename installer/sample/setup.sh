#!/bin/sh
# Starts the setup wizard that lies beside this script, wherever the product was unpacked: the
# explorer's Install command starts the first setup program it finds, and this is the one.
cd "$(dirname "$0")" && exec ./installer "$@"
