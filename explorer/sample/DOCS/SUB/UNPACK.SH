#!/bin/sh
# Extracts the sample archive next to itself.
unzip -o "$(dirname "$0")/sample.zip"
