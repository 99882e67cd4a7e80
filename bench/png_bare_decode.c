/* The bare PNG decode of the codec floor: libpng reads every row of a file
 * into one block, with nothing written anywhere. */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  FILE* f = argc > 1 ? fopen(argv[1], "rb") : NULL;
  if (!f) return 1;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) return 1;
  png_init_io(png, f);
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);
  png_set_strip_16(png);
  png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  png_uint_32 h = png_get_image_height(png, info);
  size_t stride = png_get_rowbytes(png, info);
  unsigned char* block = malloc(stride * h);
  png_bytepp rows = malloc(sizeof(png_bytep) * h);
  if (!block || !rows) return 1;
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = block + stride * y;
  png_read_image(png, rows);
  png_read_end(png, NULL);
  printf("%u\n", block[stride * h - 1]);
  png_destroy_read_struct(&png, &info, NULL);
  fclose(f);
  return 0;
}
