// Names of objects as messages speak of them: the class words (name, code text, plural and
// the article words that agree with the class name), default names and codes, the display
// name of an object, and the message variables (%@CLSSNAME%, %@OBJTNAME%, %@ONE% ...) that
// the library's texts are written with. Every object argument also takes a model.
#pragma once

#include <string>

#include "diagram/model_objects.h"

struct DiagramModel;

int StartObjectNaming();
// The class code text + "_" + id as name, the same upper-cased as code.
void SetDefaultObjectNameAndCode(ModelObjectHead* object);
// Buffers hold 31 characters; a longer class text is cut there. "" and 0 for a class or
// string that is missing.
int GetObjectClassName(const ModelObjectHead* object, char* buffer);
int GetObjectClassCode(const ModelObjectHead* object, char* buffer);
int GetClassNameById(DWORD classId, char* buffer);
int GetClassPluralName(DWORD classId, char* buffer);
// Entity "Customer", Entity  #7, or with ends Relationship "R" between Entity "A" and
// Entity "B" (connectives of the edition).
int FormatObjectDisplayName(const ModelObjectHead* object, std::string* out, int withEnds);

void SetArticleVariables(DWORD classId);
void SetObjectClassVariables(const ModelObjectHead* object);
void SetClassMessageVariables(DWORD classId);
void SetPluralMessageVariable(DWORD classId);
void SetObjectVariables(const ModelObjectHead* object);
void SetObjectNameVariables(const ModelObjectHead* object, const char* name);
void SetObjectCodeVariables(const ModelObjectHead* object, const char* code);
// Nothing without a name (code).
void SetClassAndNameVariables(DWORD classId, const char* name);
void SetClassAndCodeVariables(DWORD classId, const char* code);

int EditObjectDescription(HWND owner, ModelObjectHead* object, UINT captionId, const char* name);
int EditObjectAnnotation(HWND owner, ModelObjectHead* object, UINT captionId, const char* name);

namespace tq {

// "_" + id after the text of a 30-character field, cutting the text where they would not
// both fit.
void AppendObjectIdToField(char* field, LONG id);

void ResetObjectNamingState();

}  // namespace tq
