// String ids of the program launcher.
#pragma once

#define IDS_CANT_EXECUTE_PROGRAM 20516
