// The node commands that come from outside the keyboard (the MQTT link's
// <prefix>/node/<n>/set, the web page's detail): down, down-after-logoff, reboot, up and
// logoff, carried out by the
// System Control Menu's and the User Control Menu's own functions and logged as the sysop's
// actions are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace console {
struct Console;
}

namespace mvmon {

class MqttLink;
class WebLink;

// The names of the node commands, exactly as they must be sent.
std::vector<std::string> NodeCommandNames();

// The commands that arrived, each carried out, logged and answered.
void RunRemoteCommands(console::Console& con, MqttLink& link);
void RunWebCommands(console::Console& con, WebLink& link);

}  // namespace mvmon
