// start.S - the start-up code of LUMO.COM and the routines that need
// segment registers: the interrupt entries and the copies between the
// program's video copy and the adapter's memory at B800h.
//
// Real mode, 16-bit code (.code16).  The compiled C++ is -m16 code: 32-bit
// operations with 16-bit segments, called with calll/retl, cdecl arguments
// on the stack from 4(%esp) after the 4-byte return address, result in
// %eax, %ebx %esi %edi %ebp kept, DS = ES = SS = the data segment and the
// direction flag clear.  Everything here keeps those rules.
//
// Segments (see lumo.ld): CS = the PSP's segment, holding the code from
// 100h; the data segment starts data_paragraph paragraphs above it and is
// data_paragraphs long; the shadow page (16 KB, the bytes last written to
// B800h) is the 400h paragraphs right after it.

        .code16

        .set MainStackSize, 2048   // bytes of the main flow's stack (dos.h: MainStackBytes)
        .set IrqStackSize, 1024    // bytes of the service's stack (dos.h: IrqStackBytes)
        .set ShadowParagraphs, 0x400  // 16 KB
        .set AdapterSegment, 0xB800

// ---------------------------------------------------------------------------
// Variables of the data segment that this file owns (extern "C" for C++).
        .section .bss
        .balign 16
        .globl dos_main_stack
dos_main_stack:         .space MainStackSize
        .globl dos_irq_stack
dos_irq_stack:          .space IrqStackSize
        .globl dos_command_tail
dos_command_tail:       .space 128   // copy of PSP:80h, length byte first
        .globl dos_service
dos_service:            .space 4     // near address of the C++ timer service
        .globl dos_interrupt_count
dos_interrupt_count:    .space 4     // timer interrupts taken by the entry
        .globl dos_break_flag
dos_break_flag:         .space 1     // set by Ctrl-C or Ctrl-Break while hooked
        .balign 2
        .globl dos_psp_segment
dos_psp_segment:        .space 2
        .globl dos_data_segment
dos_data_segment:       .space 2
        .globl dos_shadow_segment
dos_shadow_segment:     .space 2
irq_saved_ss:           .space 2
        .balign 4
irq_saved_esp:          .space 4

// ---------------------------------------------------------------------------
        .section .startup, "ax"
        .globl _start
// DOS enters here with CS = DS = ES = SS = the PSP segment.  The start-up
// checks that the data segment and the shadow page fit the memory DOS gave
// the program (the PSP's word at 2 is the first paragraph beyond it),
// moves to the data segment and its own stack with interrupts off (the DOS
// stack at FFFEh lies inside the data segment's .bss), clears .bss, copies
// the command tail, calls dos_start and ends with its result as the exit
// code.
_start:
        cli
        cld
        movw    %cs, %ax
        movw    %ax, %bx
        addw    $data_paragraph, %bx     // bx = data segment
        movw    %bx, %bp
        addw    $data_paragraphs, %bp    // bp = shadow page segment
        movw    %bp, %dx
        addw    $ShadowParagraphs, %dx   // dx = first paragraph not needed
        jc      no_memory
        cmpw    %cs:2, %dx
        ja      no_memory

        movw    %bx, %ss
        movl    $(dos_main_stack + MainStackSize), %esp
        movw    %bx, %es
        movw    $bss_start, %di
        movw    $bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    $0x80, %si               // ds is still the PSP
        movw    $dos_command_tail, %di
        movw    $128, %cx
        rep movsb
        movw    %bx, %ds
        movw    %bx, %cs:entry_data_segment
        movw    %cs, dos_psp_segment
        movw    %bx, dos_data_segment
        movw    %bp, dos_shadow_segment
        sti
        calll   dos_start
        movb    $0x4C, %ah               // int 21h 4Ch: end with code AL
        int     $0x21

no_memory:
        sti
        movw    $no_memory_text, %dx     // ds = cs = the PSP here
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21
no_memory_text:
        .ascii  "LUMO: not enough free memory (about 100 KB needed).\r\n$"

        .text
// The data segment, kept in the code segment for the interrupt entries,
// which are entered with any DS.
        .balign 2
entry_data_segment:
        .word   0

// ---------------------------------------------------------------------------
// The timer interrupt's entry (vector 8 while the show runs, and the
// target of the virtual clock's simulated interrupts).  Saves every
// register, loads the data segment, counts the interrupt, runs the C++
// service on its own stack and returns with iret.  The service runs with
// interrupts off and never nests, so one save area suffices.
        .globl dos_timer_entry
dos_timer_entry:
        pushal
        pushw   %ds
        pushw   %es
        movw    %cs:entry_data_segment, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ss, irq_saved_ss
        movl    %esp, irq_saved_esp
        movw    %ax, %ss
        movl    $(dos_irq_stack + IrqStackSize), %esp
        cld
        addl    $1, dos_interrupt_count
        calll   *dos_service
        movw    irq_saved_ss, %ss
        movl    irq_saved_esp, %esp
        popw    %es
        popw    %ds
        popal
        iret

// Ctrl-Break (int 1Bh, from the BIOS keyboard handler) and Ctrl-C (int
// 23h, from DOS when it finds ^C) while the timer is the show's: the
// request is only noted; the key tests turn it into Esc, so the show ends
// through its own way out.  Returning with iret tells DOS to go on.
        .globl dos_break_entry
dos_break_entry:
        pushw   %ds
        pushw   %ax
        movw    %cs:entry_data_segment, %ax
        movw    %ax, %ds
        movb    $1, dos_break_flag
        popw    %ax
        popw    %ds
        iret

// ---------------------------------------------------------------------------
// void dos_copy_page(uint32_t dwords)
// Writes the first dwords 4-byte words of the program's copy onto B800h
// with one rep movsl, leaving the shadow page alone.  For the text page:
// finding what changed costs one compare step per word, as much as the
// copy, and the effects change nearly every word of it.
        .globl dos_copy_page
dos_copy_page:
        pushl   %esi
        pushl   %edi
        pushw   %es
        movl    14(%esp), %ecx
        pushw   $AdapterSegment
        popw    %es
        movw    $video_memory, %si
        xorw    %di, %di
        rep movsl
        popw    %es
        popl    %edi
        popl    %esi
        retl

// ---------------------------------------------------------------------------
// void dos_present(uint32_t dwords)
// Brings the first dwords 4-byte words of the adapter up to date with the
// program's copy (video_memory): equal runs are skipped with repe cmpsl
// against the shadow page, each run of changed words is found with repne
// cmpsl and copied with rep movsl to the shadow page and to B800h.  So a
// pass writes to the adapter only what changed since the last one.  A
// single equal word between changed ones joins the run (copying it costs
// less than ending one run and starting the next; effects leave many such
// words, where two cells happen to keep their colours).
        .globl dos_present
dos_present:
        pushl   %esi
        pushl   %edi
        pushl   %ebx
        pushw   %es
        movl    18(%esp), %ecx
        movw    dos_shadow_segment, %es
        movw    $video_memory, %si
        xorw    %di, %di
present_scan:
        testw   %cx, %cx
        jz      present_done
        repe cmpsl
        je      present_done             // cx ran out with the last pair equal
        subw    $4, %si                  // back to the first changed word
        subw    $4, %di
        incw    %cx
        movw    %si, %bx                 // run start in the copy
        movw    %di, %dx                 // run start in the pages
present_run:
        repne cmpsl
        movw    %si, %ax
        jne     present_copy             // changed up to the end
        jcxz    present_before_one       // the last word is equal
        cmpsl                            // one equal word: is the next changed?
        leal    -1(%ecx), %ecx           // (leaves the flags of cmpsl)
        jne     present_gap
        movw    %si, %ax                 // two equal words: the run ends before them
        subw    $8, %ax
        jmp     present_copy
present_gap:                             // a gap of one equal word joins the run
        movw    %si, %ax
        jcxz    present_copy
        jmp     present_run
present_before_one:
        subw    $4, %ax                  // the run ends before the equal word
present_copy:
        pushw   %cx
        pushw   %si
        pushw   %di
        subw    %bx, %ax
        shrw    $2, %ax                  // words in the run
        movw    %ax, %cx
        movw    %bx, %si
        movw    %dx, %di
        rep movsl                        // into the shadow page
        movw    %ax, %cx
        movw    %bx, %si
        movw    %dx, %di
        pushw   %es
        pushw   $AdapterSegment
        popw    %es
        rep movsl                        // onto the adapter
        popw    %es
        popw    %di
        popw    %si
        popw    %cx
        jmp     present_scan
present_done:
        popw    %es
        popl    %ebx
        popl    %edi
        popl    %esi
        retl

// void dos_reload(uint32_t dwords)
// Takes the first dwords 4-byte words of the adapter's memory into the
// program's copy and the shadow page, after something other than the core
// (the BIOS mode set, the DOS console) has written the adapter.
        .globl dos_reload
dos_reload:
        pushl   %esi
        pushl   %edi
        pushl   %ebx
        pushw   %es
        pushw   %ds
        movl    20(%esp), %ebx
        movw    dos_shadow_segment, %dx
        movw    %ds, %ax
        movw    %ax, %es
        movw    $AdapterSegment, %ax
        movw    %ax, %ds
        xorw    %si, %si
        movw    $video_memory, %di
        movw    %bx, %cx
        rep movsl
        movw    %dx, %es
        xorw    %si, %si
        xorw    %di, %di
        movw    %bx, %cx
        rep movsl
        popw    %ds
        popw    %es
        popl    %ebx
        popl    %edi
        popl    %esi
        retl
        .section .note.GNU-stack, "", @progbits
