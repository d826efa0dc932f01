# Cuebrow's folders under $HOME, for the scripts that run it with a temporary home. Sourcing this
# clears the XDG base directory variables, so that every folder falls under that home and never
# under the real one.
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
# Settings: config.json, cuebrow.conf.
config_folder() { echo "$HOME/.config/cuebrow"; }
# Scripts and the usage log: clipboard-content.md, cuebrow-content.md, analytics.json.
data_folder() { echo "$HOME/.local/share/cuebrow"; }
# Where earlier versions kept all of them.
legacy_folder() { echo "$HOME/Library/Application Support/Cuebrow"; }
