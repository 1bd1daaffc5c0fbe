/* lumo.ld - the layout of LUMO.COM, a flat DOS program in two segments.
 *
 * DOS loads a .COM file whole at offset 100h of its program segment (the
 * PSP's segment) and jumps to its first byte.  Code compiled with -m16
 * keeps every address under 64 KB, and the show's code, tables and pages
 * do not fit one segment together, so the file holds two:
 *
 *   code segment  = the PSP's segment: .text from 100h (the start-up code
 *                   first), addressed through CS only;
 *   data segment  = the next paragraph after the code: .rodata, .data,
 *                   then .bss (not in the file, cleared at start-up) with
 *                   the stacks; DS = ES = SS = this segment while the
 *                   program runs, as the compiler assumes one flat space.
 *
 * Data starts at offset 10h of its segment, so that no object has the
 * address 0, which would compare equal to a null pointer.
 *
 * The link fails with a message when either segment outgrows 64 KB or when
 * any static constructor or destructor appears: nothing runs them, so an
 * object that needs one would silently stay zero.
 */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The two segments' offsets, for the usage that ld prints (both begin at
   offset 0 of their own segment; the code's first 100h bytes are the PSP,
   the data's first 10h are left empty). */
MEMORY
{
  CODE (rx) : ORIGIN = 0x100, LENGTH = 0xFF00
  DATA (rw) : ORIGIN = 0x10, LENGTH = 0xFFF0
}

SECTIONS
{
  .text 0x100 : AT(0x100)
  {
    *(.startup)
    *(.text .text.*)
  } > CODE
  code_end = .;

  /* The data segment's first byte, as an offset from the PSP segment. */
  data_image = ALIGN(code_end, 16);
  data_paragraph = data_image >> 4;

  .data 0x10 : AT(data_image + 0x10)
  {
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(16);
  } > DATA
  /* The end of the file's image, as an offset from the PSP segment. */
  file_end = data_image + 0x10 + SIZEOF(.data);
  .bss (NOLOAD) :
  {
    bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    bss_end = .;
  } > DATA
  data_end = .;
  /* Paragraphs the data segment occupies in memory. */
  data_paragraphs = (data_end + 15) >> 4;

  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) } > DATA
  .fini_array : { *(.fini_array .fini_array.* .dtors .dtors.*) } > DATA

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

/* DOS loads a .COM whole into one segment from 100h, with its first stack
   at the segment's top: the image must end below FF00h to leave that stack
   (and an interrupt taken before the start-up's CLI) 256 bytes. */
ASSERT(file_end <= 0xFF00,
       "LUMO.COM: the file is larger than a .COM may be (its image must end below offset FF00h of the program segment)")
ASSERT(code_end <= 0x10000,
       "LUMO.COM: the code segment is larger than 64 KB")
ASSERT(data_end <= 0x10000,
       "LUMO.COM: the data segment (tables, variables, video copy, stacks) is larger than 64 KB")
ASSERT(SIZEOF(.init_array) == 0,
       "LUMO.COM: a static constructor (.init_array) appeared; DOS start-up runs none, make the object constant-initialised")
ASSERT(SIZEOF(.fini_array) == 0,
       "LUMO.COM: a static destructor (.fini_array) appeared; DOS start-up runs none")
