// The message windows closed together: their texts, name plates, children
// and faces.
#pragma once

void CloseMessageWindows();
