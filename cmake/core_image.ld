/* core_image.ld - gathers the writable variables of the core's objects into
   two sections of their own, lumo_core_data (initialised) and
   lumo_core_bss (zero at load), in a relocatable link (ld -r).  The final
   link then defines __start_ and __stop_ symbols around each, so that the
   Linux machine can keep the core's variables as they are at load and put
   them back before every run of the program: the program then starts as
   from a fresh load, as DOS loads a program anew.  Every other section
   passes through as it is. */
SECTIONS {
  lumo_core_data : { *(.data .data.*) }
  lumo_core_bss (NOLOAD) : { *(.bss .bss.*) }
}
