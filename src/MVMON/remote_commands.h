// The node commands that come from outside the keyboard (the MQTT link's
// <prefix>/node/<n>/set): down, down-after-logoff, reboot, up and logoff, carried out by the
// System Control Menu's and the User Control Menu's own functions and logged as the sysop's
// actions are.
#pragma once

namespace console {
struct Console;
}

namespace mvmon {

class MqttLink;

// The commands that arrived, each carried out, logged and answered.
void RunRemoteCommands(console::Console& con, MqttLink& link);

}  // namespace mvmon
