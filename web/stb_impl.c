/* The stb implementations the renderer uses. Natively they come compiled in Debian's libstb;
   the browser build compiles them here. */
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
