/*
 * Loads the MQTT module at run time by file name and ABI number.
 */
#include "MVMON/mqtt/mqtt_client.h"

#include "platform/modules.h"

namespace mvmon {

const MqttModule* MqttModule::Load(std::string& error) {
  return static_cast<const MqttModule*>(platform::LoadModule(kMqttModuleFile, kMqttModuleAbi, error));
}

}  // namespace mvmon
