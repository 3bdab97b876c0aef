// Resource identifiers of zembra.exe, shared by zembra.rc and the program.
#pragma once

#define IDI_ZEMBRA 1
#define IDA_EDIT_KEYS 1
