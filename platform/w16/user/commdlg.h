// The common file dialogs of COMMDLG: GetOpenFileName, GetSaveFileName and
// CommDlgExtendedError. No Windows dialog is built: the host asks the player
// for a name (host_choose_file), which must be a DOS 8.3 name of the game
// folder (the player is asked again until it is, or cancels), and the game's
// OPENFILENAME receives its path on drive C: ("C:\ZAN\" and the name).
#pragma once

#include <cstdint>

// The OPENFILENAME fields used (Win16 layout, 72 bytes).
inline constexpr uint32_t kOfnSize = 72;
inline constexpr uint32_t kOfnFile = 24;           // far pointer: the full path
inline constexpr uint32_t kOfnMaxFile = 28;        // 32-bit
inline constexpr uint32_t kOfnFileTitle = 32;      // far pointer: the 8.3 name
inline constexpr uint32_t kOfnMaxFileTitle = 36;   // 32-bit
inline constexpr uint32_t kOfnTitle = 44;          // far pointer
inline constexpr uint32_t kOfnFlags = 48;          // 32-bit
inline constexpr uint32_t kOfnFileOffset = 52;     // 16-bit
inline constexpr uint32_t kOfnFileExtension = 54;  // 16-bit
inline constexpr uint32_t kOfnDefExt = 56;         // far pointer

inline constexpr uint32_t kOfnOverwritePrompt = 0x0002;
inline constexpr uint32_t kOfnEnableHook = 0x0020;
inline constexpr uint32_t kOfnEnableTemplate = 0x0040;
inline constexpr uint32_t kOfnEnableTemplateHandle = 0x0080;
inline constexpr uint32_t kOfnFileMustExist = 0x1000;

// Extended errors.
inline constexpr uint32_t kCderrStructSize = 0x0001;
inline constexpr uint32_t kFnerrBufferTooSmall = 0x3003;

// The extended error of the last call.
extern uint32_t g_ext_error;

// Both dialogs: 1 when a file was chosen, else 0.
int16_t file_dialog(uint32_t ofn, int save);

// Windows functions.
int16_t w16_GetOpenFileName(uint32_t ofn);
int16_t w16_GetSaveFileName(uint32_t ofn);
uint32_t w16_CommDlgExtendedError();
