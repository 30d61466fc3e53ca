// MVMON.CFG as the editor writes it: the keys in their written order, each as the key table
// writes it. Comments and unknown lines of the old file are not carried over; they stay in
// MVMON.CF1.
#include "MVCONFIG/config_writer.h"

#include "MVINIT/config_file.h"
#include "MVINIT/config_keys.h"
#include "console/console.h"

namespace mvconfig {

std::string ConfigFileText(const mvinit::Settings& s) {
  std::string text;
  for (const mvinit::ConfigKey* key : mvinit::ConfigKeysAsWritten()) key->write(s, key->name, text);
  return text;
}

mvinit::ReplaceResult SaveConfig(console::Console& con) {
  return mvinit::ReplaceConfigFile(con.pf.files(), ConfigFileText(con.settings));
}

}  // namespace mvconfig
