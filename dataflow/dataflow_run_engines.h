// The data-flow model's engines as the run drivers reach them, for the type "OFM". The
// program never calls this: whoever keeps data-flow models registers the classes
// (RegisterDataFlowClasses) and then the engines, so that their runs get the drivers'
// rights checks, progress and re-extraction.
#pragma once

// 1 when the drivers took the type.
int RegisterDataFlowRunEngines();
