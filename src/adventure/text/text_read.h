// Whether the text the script stands at has been read.
#pragma once

// Whether the text at the script's position was read before (its read
// position lies past it), or the script is a replay's, whose every message
// counts as read: what skipping of read text allows and the read mark shows.
bool CurrentTextRead();
