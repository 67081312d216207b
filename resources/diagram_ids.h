// Resource ids of the diagram library's model objects: captions and list titles that name
// an object through its class words.
#pragma once

#define IDS_OBJECT_DESCRIPTION_CAPTION 26004
#define IDS_OBJECT_ANNOTATION_CAPTION 26005
#define IDS_LIST_OF_PLURAL 26008
#define IDS_LIST_OF_PLURAL_OF_OBJECT 26009
