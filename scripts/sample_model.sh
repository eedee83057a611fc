# Sourced by scripts/setup.sh: sample_model TOOL writes the sample key with
# TOOL (stlview-sample-key) as key_binary.stl in the current folder, unless
# the name is taken: by the user's model, or a link to one, even a link that
# leads nowhere (the tool would refuse it, and the program then says it
# cannot open the file).
sample_model() {
  [ -e key_binary.stl ] || [ -L key_binary.stl ] || "$1" key_binary.stl
}
