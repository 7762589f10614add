// SPDX-License-Identifier: GPL-2.0-or-later
// The programs' entry point on x86-64, in place of the C library's Scrt1.o,
// crti.o and crtn.o where those carry no control-flow marks (Debian 12's).
// A program is marked for indirect-branch tracking and shadow stacks only
// when every object linked into it is, and the linker is told to refuse the
// link otherwise (-z cet-report=error), so the mark is never claimed for code
// that lacks it. The loader jumps here through a register, so the entry
// begins with its landing mark; the rest is the C library's own start
// sequence: argc, argv and the loader's finaliser handed to
// __libc_start_main, which runs the constructors and main. No _init or _fini
// is linked: the constructors live in .init_array, which the C library runs.

// NOLINTBEGIN: the entry point is machine code by nature
asm(R"(
	.text
	.globl	_start
	.type	_start, @function
_start:
	endbr64
	xorl	%ebp, %ebp
	movq	%rdx, %r9
	popq	%rsi
	movq	%rsp, %rdx
	andq	$-16, %rsp
	pushq	%rax
	pushq	%rsp
	xorl	%r8d, %r8d
	xorl	%ecx, %ecx
	movq	main@GOTPCREL(%rip), %rdi
	call	*__libc_start_main@GOTPCREL(%rip)
	hlt
	.size	_start, .-_start

	.section .rodata
	.globl	_IO_stdin_used
	.type	_IO_stdin_used, @object
	.size	_IO_stdin_used, 4
	.p2align 2
_IO_stdin_used:
	.long	0x20001

	.data
	.globl	__data_start
__data_start:
	.long	0
	.weak	data_start
	.set	data_start, __data_start

	.section .note.ABI-tag, "a", @note
	.p2align 2
	.long	4
	.long	16
	.long	1
	.asciz	"GNU"
	.long	0, 3, 2, 0
	.text
)");
// NOLINTEND
