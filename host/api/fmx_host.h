/* The host's plug-in interface: the call record handed to a plug-in's FMExternCallProc, the
 * handler form of a calculation function, and the FM_* calls of the host library
 * (libfmwrapper.so) for texts, data values, argument vectors, the expression environment,
 * four-character ids and fixed-point numbers.
 *
 * Every FM_* call takes a HostErrorSlot that the caller prepares with version 1 and code 0;
 * after the call the code is 0 on success, 1 when the host ran out of memory, 2 on any other
 * failure (a null object, a position outside a text...). Texts hold UTF-16; sizes and positions
 * count UTF-16 units; FMX_SIZE_END as a size means "to the end".
 *
 * A position past the end of a text is a general failure; a size reaching past the end is cut
 * there. Object pointers are checked: a deleted, foreign or wrongly typed object is a general
 * failure, and so is changing or deleting a text that a data value owns (FM_Data_GetAsText,
 * FM_DataVect_AtAsText). A slot whose version is not 1 gets code 2 and the call does nothing;
 * without a slot a call does nothing at all.
 *
 * Threading: every call comes on the host's thread, one at a time. */
#ifndef LARKSPUR_HOST_API_FMX_HOST_H
#define LARKSPUR_HOST_API_FMX_HOST_H

#include <stdint.h>

#if defined(FMX_BUILDING_HOST_LIBRARY)
#define FMX_API __attribute__((visibility("default")))
#else
#define FMX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef char16_t FMX_Unichar;

/* Opaque host objects. */
typedef struct FMX_Text FMX_Text;
typedef struct FMX_Locale FMX_Locale;
typedef struct FMX_Data FMX_Data;
typedef struct FMX_DataVect FMX_DataVect;
typedef struct FMX_ExprEnv FMX_ExprEnv;
typedef struct FMX_QuadChar FMX_QuadChar;
typedef struct FMX_FixPt FMX_FixPt;

typedef struct HostErrorSlot {
  int32_t version; /* always 1 */
  int32_t code;    /* 0 before the call; 0, 1 (out of memory) or 2 (general failure) after */
} HostErrorSlot;

enum { FMX_SIZE_END = 0xFFFFFFFFu };
enum { FMX_ENCODING_NATIVE = 0 }; /* the code page of LARKSPUR_CODEPAGE, UTF-8 by default */
enum { FMX_ERROR_NONE = 0, FMX_ERROR_OUT_OF_MEMORY = 1, FMX_ERROR_GENERAL = 2 };
enum { FMX_NATIVE_TYPE_TEXT = 1, FMX_NATIVE_TYPE_NUMBER = 2 };
/* Further byte encodings of FM_Text_Assign and FM_Text_GetBytes; any other code is a general
 * failure. */
enum { FMX_ENCODING_UTF8 = 1, FMX_ENCODING_LATIN1 = 2 };
/* What the registration calls return. A refusal is no host failure: the slot stays 0.
 * Registration is refused for an empty name, a missing handler, a negative minimum, a maximum
 * below the minimum (-1 means no upper limit) or a name (compared ignoring ASCII case) that
 * another function holds; registering a plug-in id and function id again replaces the earlier
 * registration. Unregistering an id that is not registered answers NOT_FOUND. */
enum { FMX_REGISTRATION_OK = 0, FMX_REGISTRATION_REFUSED = -1, FMX_REGISTRATION_NOT_FOUND = -2 };
/* What FM_ExprEnv_Evaluate returns while the host has no calculation engine. */
enum { FMX_EVALUATION_UNAVAILABLE = -3 };

/* A calculation function's handler: returns 0, or an error code that makes the call an error. */
typedef int16_t (*FMX_ExternalFunctionHandler)(int16_t function_id, const FMX_ExprEnv* env,
                                               const FMX_DataVect* arguments, FMX_Data* result);

/* The host's script-start function: queues script `script_name` of file `file_name` with a
 * control code and an optional parameter (may be null). Returns 0 or an error code. */
typedef int16_t (*FMX_StartScriptCall)(const FMX_Text* file_name, const FMX_Text* script_name,
                                       int8_t control, const FMX_Data* parameter);

/* Message codes of the call record. */
enum {
  kFMXT_Init = 0,
  kFMXT_Idle = 1,
  kFMXT_External = 2,
  kFMXT_Reserved3 = 3,
  kFMXT_Shutdown = 4,
  kFMXT_DoAppPreferences = 5,
  kFMXT_Reserved6 = 6,
  kFMXT_GetString = 7,
  kFMXT_Reserved8 = 8
};

/* The record the host hands to FMExternCallProc. The host keeps it alive for as long as the
 * plug-in is loaded and reuses it for every message. */
typedef struct ExternCallRecord {
  uint16_t extnVersion; /* the host's interface version */
  uint8_t whichCall;    /* message code */
  uint8_t parm1;        /* get-string: the string id */
  uint32_t parm2;       /* not read */
  uint32_t parm3;       /* get-string: the buffer size in characters */
  void* instanceID;     /* the plug-in module's handle, through which its resources are found */
  intptr_t result;      /* initialise: the plug-in's answer; get-string: the buffer address */
  FMX_StartScriptCall startScript;
} ExternCallRecord;

typedef void (*FMX_ExternCallProc)(ExternCallRecord* record);

/* ---- Text ---------------------------------------------------------------------------------- */
FMX_API FMX_Text* FM_Text_Constructor1(HostErrorSlot* error);
FMX_API void FM_Text_Delete(FMX_Text* text, HostErrorSlot* error);
/* Replaces the text by zero-terminated bytes in an encoding (0 = native). Invalid bytes become
 * U+FFFD. */
FMX_API void FM_Text_Assign(FMX_Text* text, const char* bytes, int32_t encoding,
                            HostErrorSlot* error);
FMX_API void FM_Text_AssignUnicode(FMX_Text* text, const FMX_Unichar* units, HostErrorSlot* error);
/* A length of FMX_SIZE_END takes the units up to their terminating zero. */
FMX_API void FM_Text_AssignUnicodeWithLength(FMX_Text* text, const FMX_Unichar* units,
                                             uint32_t length, HostErrorSlot* error);
/* Replaces the text by `size` units of `source` from `position`. */
FMX_API void FM_Text_SetText(FMX_Text* text, const FMX_Text* source, uint32_t position,
                             uint32_t size, HostErrorSlot* error);
FMX_API void FM_Text_AppendText(FMX_Text* text, const FMX_Text* source, uint32_t position,
                                uint32_t size, HostErrorSlot* error);
FMX_API void FM_Text_DeleteText(FMX_Text* text, uint32_t position, uint32_t size,
                                HostErrorSlot* error);
/* Position of the first occurrence of `search` at or after `start`; FMX_SIZE_END when none. */
FMX_API uint32_t FM_Text_Find(const FMX_Text* text, const FMX_Text* search, uint32_t start,
                              HostErrorSlot* error);
FMX_API uint32_t FM_Text_GetSize(const FMX_Text* text, HostErrorSlot* error);
/* Copies `size` units from `position` as bytes of an encoding into `buffer`, at most
 * buffer_size bytes including a terminating zero, never cutting inside a character; characters
 * the encoding lacks become '?'. */
FMX_API void FM_Text_GetBytes(const FMX_Text* text, char* buffer, uint32_t buffer_size,
                              uint32_t position, uint32_t size, int32_t encoding,
                              HostErrorSlot* error);
/* Copies `size` units from `position` into `buffer` (no terminating zero is added). */
FMX_API void FM_Text_GetUnicode(const FMX_Text* text, FMX_Unichar* buffer, uint32_t position,
                                uint32_t size, HostErrorSlot* error);

/* ---- Data ---------------------------------------------------------------------------------- */
FMX_API const FMX_Locale* FM_Data_GetLocale(const FMX_Data* data, HostErrorSlot* error);
FMX_API int32_t FM_Data_SetAsText(FMX_Data* data, const FMX_Text* text, const FMX_Locale* locale,
                                  int32_t native_type, HostErrorSlot* error);
FMX_API int32_t FM_Data_SetAsNumber(FMX_Data* data, const FMX_FixPt* number, int32_t native_type,
                                    HostErrorSlot* error);
/* The value as text (a number in its host text form). Owned by the data value. */
FMX_API const FMX_Text* FM_Data_GetAsText(const FMX_Data* data, HostErrorSlot* error);

/* ---- DataVect (arguments, in call order) -------------------------------------------------- */
FMX_API uint32_t FM_DataVect_Size(const FMX_DataVect* vector, HostErrorSlot* error);
/* The argument's text, owned by the host. General failure for an index past the end. */
FMX_API const FMX_Text* FM_DataVect_AtAsText(const FMX_DataVect* vector, uint32_t index,
                                             HostErrorSlot* error);
FMX_API const FMX_Data* FM_DataVect_At(const FMX_DataVect* vector, uint32_t index,
                                       HostErrorSlot* error);

/* ---- ExprEnv ------------------------------------------------------------------------------- */
FMX_API int16_t FM_ExprEnv_RegisterExternalFunction(
    const FMX_QuadChar* plugin_id, int16_t function_id, const FMX_Text* name,
    const FMX_Text* prototype, int16_t min_arguments, int16_t max_arguments, uint32_t flags,
    FMX_ExternalFunctionHandler handler, HostErrorSlot* error);
FMX_API int16_t FM_ExprEnv_UnRegisterExternalFunction(const FMX_QuadChar* plugin_id,
                                                      int16_t function_id, HostErrorSlot* error);
/* Evaluates a calculation text and writes its value into `result`; returns 0 when evaluated,
 * or the calculation's error code. */
FMX_API int16_t FM_ExprEnv_Evaluate(const FMX_ExprEnv* env, const FMX_Text* expression,
                                    FMX_Data* result, HostErrorSlot* error);

/* ---- QuadChar ------------------------------------------------------------------------------ */
FMX_API FMX_QuadChar* FM_QuadChar_Constructor2(char c0, char c1, char c2, char c3,
                                               HostErrorSlot* error);
FMX_API void FM_QuadChar_Delete(FMX_QuadChar* id, HostErrorSlot* error);

/* ---- FixPt --------------------------------------------------------------------------------- */
FMX_API FMX_FixPt* FM_FixPt_Constructor1(int32_t value, int32_t precision, HostErrorSlot* error);
FMX_API void FM_FixPt_AssignInt(FMX_FixPt* number, int32_t value, HostErrorSlot* error);
FMX_API void FM_FixPt_Delete(FMX_FixPt* number, HostErrorSlot* error);

#ifdef __cplusplus
}
#endif

#endif
