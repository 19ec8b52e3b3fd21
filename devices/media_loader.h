// Finds the sound and media module (media_backend.h) beside the program and loads it on
// first use; null when it is missing or of another version.
#pragma once

#include "devices/media_backend.h"

#include <string>

namespace kestrel::devices {

const KestrelMediaBackend* mediaBackend();
// The text of a result code, localised.
std::string mediaResultText(int result);
// Stops what plays and closes what is open, if the module was ever loaded.
void stopMedia();
// The callback that media commands given with "notify" queue when they finish.
void setMediaNotifyCallback(std::string callback);

} // namespace kestrel::devices
