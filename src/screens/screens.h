// The adventure's screens and menus.
#pragma once
