// @file SDL2 itself opened on the first call into it, not at exec.
//
// SDL2 as the system ships it brings some fifty libraries (display servers, sound servers, codecs, system
// services) that the dynamic loader maps and relocates before main(): most of the cost of `--version`, and
// of every run that opens no window. Each SDL function the game calls is defined here as a jump through a
// slot of its own. A slot starts at a resolver that opens SDL2 (once), looks the real function up, stores it
// in the slot and jumps on; later calls go straight through. The jump keeps every argument register, the
// stack and the vector count of variadic calls, so one stub serves every signature.
//
// The executable is linked with --as-needed: with every SDL function defined here, SDL2 drops out of its
// list of needed libraries. Programs that call further SDL functions (tests) still link SDL2 and reach the
// already loaded copy through the same stubs. Sanitized builds link everything at exec (see CMakeLists.txt).
#if defined(__x86_64__) && defined(__linux__) && !defined(BG_COMPANIONS_LINKED)

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kSdlFile = "libSDL2-2.0.so.0";

// Without SDL the process cannot do what it was asked (draw, read pictures, measure text): as when the
// loader could not find SDL2 at exec, but with a line that says why, and the game's fatal exit status.
[[noreturn]] void cannotGoOn(const char* what, const char* detail)
{
  std::fprintf(stderr, "brassguard: %s: %s\n", what, detail ? detail : "unknown reason");
  std::fflush(stderr);
  std::_Exit(1);
}

void* sdlHandle()
{
  // Never closed: the process keeps SDL, as it did when SDL came in at exec. Global, as it was then.
  static void* const handle = [] {
    void* h = dlopen(kSdlFile, RTLD_LAZY | RTLD_GLOBAL);
    if (!h) {
      const char* why = dlerror();
      cannotGoOn("cannot open libSDL2-2.0.so.0", why);
    }
    return h;
  }();
  return handle;
}

} // namespace

// Called from the stubs' shared resolver with the slot to fill and the function's name.
extern "C" void* bg_sdl_resolve(void** slot, const char* name)
{
  void* const sdl = sdlHandle();
  // Looked up as the loader would have bound it at exec, so that a preloaded library that wraps an SDL
  // function (a tool timing the first frame) still sees the game's calls; never this program's own stub.
  void* real = dlsym(RTLD_DEFAULT, name);
  Dl_info found{}, self{};
  if (!real || (dladdr(real, &found) != 0 && dladdr(reinterpret_cast<void*>(&bg_sdl_resolve), &self) != 0 &&
                found.dli_fbase == self.dli_fbase))
    real = dlsym(sdl, name);
  if (!real)
    cannotGoOn(name, "missing from libSDL2-2.0.so.0");
  __atomic_store_n(slot, real, __ATOMIC_RELEASE);
  return real;
}

// Every SDL function the game calls. A call to one not listed makes the executable need SDL2 at exec again;
// the start-up library test notices.
#define BG_SDL_FUNCTIONS(X)                                                                                  \
  X(SDL_ComposeCustomBlendMode)                                                                              \
  X(SDL_ConvertPixels)                                                                                       \
  X(SDL_ConvertSurfaceFormat)                                                                                \
  X(SDL_CreateRGBSurfaceWithFormat)                                                                          \
  X(SDL_CreateRGBSurfaceWithFormatFrom)                                                                      \
  X(SDL_CreateRenderer)                                                                                      \
  X(SDL_CreateSoftwareRenderer)                                                                              \
  X(SDL_CreateTexture)                                                                                       \
  X(SDL_CreateWindow)                                                                                        \
  X(SDL_DestroyRenderer)                                                                                     \
  X(SDL_DestroyTexture)                                                                                      \
  X(SDL_DestroyWindow)                                                                                       \
  X(SDL_FreeSurface)                                                                                         \
  X(SDL_GetError)                                                                                            \
  X(SDL_GetPrefPath)                                                                                         \
  X(SDL_GetRenderDrawBlendMode)                                                                              \
  X(SDL_GetRenderTarget)                                                                                     \
  X(SDL_GetRendererInfo)                                                                                     \
  X(SDL_GetRendererOutputSize)                                                                               \
  X(SDL_GetWindowFlags)                                                                                      \
  X(SDL_GetWindowSize)                                                                                       \
  X(SDL_GetWindowSizeInPixels)                                                                               \
  X(SDL_HasEvents)                                                                                           \
  X(SDL_InitSubSystem)                                                                                       \
  X(SDL_LockSurface)                                                                                         \
  X(SDL_LockTexture)                                                                                         \
  X(SDL_PixelFormatEnumToMasks)                                                                              \
  X(SDL_PollEvent)                                                                                           \
  X(SDL_PumpEvents)                                                                                          \
  X(SDL_Quit)                                                                                                \
  X(SDL_QuitSubSystem)                                                                                       \
  X(SDL_RWFromConstMem)                                                                                      \
  X(SDL_RWFromFile)                                                                                          \
  X(SDL_RWclose)                                                                                             \
  X(SDL_RWread)                                                                                              \
  X(SDL_RWseek)                                                                                              \
  X(SDL_RWtell)                                                                                              \
  X(SDL_RenderClear)                                                                                         \
  X(SDL_RenderCopy)                                                                                          \
  X(SDL_RenderCopyEx)                                                                                        \
  X(SDL_RenderCopyF)                                                                                         \
  X(SDL_RenderFlush)                                                                                         \
  X(SDL_RenderGeometryRaw)                                                                                   \
  X(SDL_RenderPresent)                                                                                       \
  X(SDL_RenderReadPixels)                                                                                    \
  X(SDL_RenderSetClipRect)                                                                                   \
  X(SDL_SetError)                                                                                            \
  X(SDL_SetHint)                                                                                             \
  X(SDL_SetRenderDrawBlendMode)                                                                              \
  X(SDL_SetRenderDrawColor)                                                                                  \
  X(SDL_SetRenderTarget)                                                                                     \
  X(SDL_SetTextureAlphaMod)                                                                                  \
  X(SDL_SetTextureBlendMode)                                                                                 \
  X(SDL_SetTextureColorMod)                                                                                  \
  X(SDL_SetTextureScaleMode)                                                                                 \
  X(SDL_SetWindowFullscreen)                                                                                 \
  X(SDL_SetWindowTitle)                                                                                      \
  X(SDL_ShowSimpleMessageBox)                                                                                \
  X(SDL_SoftStretchLinear)                                                                                   \
  X(SDL_TLSCleanup)                                                                                          \
  X(SDL_UnlockSurface)                                                                                       \
  X(SDL_UnlockTexture)                                                                                       \
  X(SDL_UpdateTexture)                                                                                       \
  X(SDL_WasInit)                                                                                             \
  X(SDL_free)                                                                                                \
  X(SDL_setenv)                                                                                              \
  X(SDL_strdup)

// One function, its slot (first pointing at its resolver entry) and its name. The entry hands the slot and
// the name to the shared resolver in two registers no call passes arguments in.
#define BG_SDL_STUB(name)                                                                                    \
  ".pushsection .text\n"                                                                                     \
  ".globl " #name "\n"                                                                                       \
  ".type " #name ",@function\n"                                                                              \
  ".p2align 4\n" #name ":\n"                                                                                 \
  "  .cfi_startproc\n"                                                                                       \
  "  endbr64\n"                                                                                              \
  "  jmp *bg_sdl_slot_" #name "(%rip)\n"                                                                     \
  "  .cfi_endproc\n"                                                                                         \
  ".size " #name ",.-" #name "\n"                                                                            \
  "bg_sdl_first_" #name ":\n"                                                                                \
  "  .cfi_startproc\n"                                                                                       \
  "  endbr64\n"                                                                                              \
  "  leaq bg_sdl_slot_" #name "(%rip), %r11\n"                                                               \
  "  leaq bg_sdl_name_" #name "(%rip), %r10\n"                                                               \
  "  jmp bg_sdl_lazy_entry\n"                                                                                \
  "  .cfi_endproc\n"                                                                                         \
  ".popsection\n"                                                                                            \
  ".pushsection .data\n"                                                                                     \
  ".p2align 3\n"                                                                                             \
  "bg_sdl_slot_" #name ":\n"                                                                                 \
  "  .quad bg_sdl_first_" #name "\n"                                                                         \
  ".popsection\n"                                                                                            \
  ".pushsection .rodata\n"                                                                                   \
  "bg_sdl_name_" #name ":\n"                                                                                 \
  "  .asciz \"" #name "\"\n"                                                                                 \
  ".popsection\n"

// Each piece carries its call frame description, so that debuggers and profilers walk through a first
// call. The shared resolver: keeps the six argument registers, %rax (the vector count of a variadic call) and
// the eight vector argument registers, with the stack aligned for the call; then jumps to the real function
// with the caller's stack exactly as it found it (arguments past the sixth stay where they are).
asm(".pushsection .text\n"
    ".p2align 4\n"
    "bg_sdl_lazy_entry:\n"
    "  .cfi_startproc\n"
    "  pushq %rax\n"
    "  .cfi_adjust_cfa_offset 8\n"
    "  pushq %rdi\n"
    "  .cfi_adjust_cfa_offset 8\n"
    "  pushq %rsi\n"
    "  .cfi_adjust_cfa_offset 8\n"
    "  pushq %rdx\n"
    "  .cfi_adjust_cfa_offset 8\n"
    "  pushq %rcx\n"
    "  .cfi_adjust_cfa_offset 8\n"
    "  pushq %r8\n"
    "  .cfi_adjust_cfa_offset 8\n"
    "  pushq %r9\n"
    "  .cfi_adjust_cfa_offset 8\n"
    "  subq $128, %rsp\n"
    "  .cfi_adjust_cfa_offset 128\n"
    "  movdqu %xmm0, 0(%rsp)\n"
    "  movdqu %xmm1, 16(%rsp)\n"
    "  movdqu %xmm2, 32(%rsp)\n"
    "  movdqu %xmm3, 48(%rsp)\n"
    "  movdqu %xmm4, 64(%rsp)\n"
    "  movdqu %xmm5, 80(%rsp)\n"
    "  movdqu %xmm6, 96(%rsp)\n"
    "  movdqu %xmm7, 112(%rsp)\n"
    "  movq %r11, %rdi\n"
    "  movq %r10, %rsi\n"
    "  call bg_sdl_resolve@PLT\n"
    "  movq %rax, %r11\n"
    "  movdqu 0(%rsp), %xmm0\n"
    "  movdqu 16(%rsp), %xmm1\n"
    "  movdqu 32(%rsp), %xmm2\n"
    "  movdqu 48(%rsp), %xmm3\n"
    "  movdqu 64(%rsp), %xmm4\n"
    "  movdqu 80(%rsp), %xmm5\n"
    "  movdqu 96(%rsp), %xmm6\n"
    "  movdqu 112(%rsp), %xmm7\n"
    "  addq $128, %rsp\n"
    "  .cfi_adjust_cfa_offset -128\n"
    "  popq %r9\n"
    "  .cfi_adjust_cfa_offset -8\n"
    "  popq %r8\n"
    "  .cfi_adjust_cfa_offset -8\n"
    "  popq %rcx\n"
    "  .cfi_adjust_cfa_offset -8\n"
    "  popq %rdx\n"
    "  .cfi_adjust_cfa_offset -8\n"
    "  popq %rsi\n"
    "  .cfi_adjust_cfa_offset -8\n"
    "  popq %rdi\n"
    "  .cfi_adjust_cfa_offset -8\n"
    "  popq %rax\n"
    "  .cfi_adjust_cfa_offset -8\n"
    "  jmp *%r11\n"
    "  .cfi_endproc\n"
    ".popsection\n" BG_SDL_FUNCTIONS(BG_SDL_STUB));

#endif
