# Run by `cmake --install` when the build was configured with
# -DVARELO_GRUPO_OPERADORES=<group>: the modes of a workstation where several
# operator accounts use the module. Run the install as root.
#
#   <prefix>/Varelo                  root:<group> 3770  the group creates its backups and
#                                                       exports there (setgid: they keep the
#                                                       group); sticky: nobody removes or
#                                                       renames another's files, nor the program
#   <prefix>/Varelo/confvarelo.ini   root:<group> 0640  [Instalacao], written by the
#                                                       administrator only; made from a template
#                                                       with empty values when missing
#
# Each account keeps its remembered login in its own ~/.config/varelo/, which
# the program creates itself.
if(NOT VARELO_GRUPO_OPERADORES OR WIN32)
  return()
endif()

set(grupo "${VARELO_GRUPO_OPERADORES}")
set(pasta "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/Varelo")
set(conf "${pasta}/confvarelo.ini")

execute_process(COMMAND getent group "${grupo}" RESULT_VARIABLE sem_grupo OUTPUT_QUIET ERROR_QUIET)
if(NOT sem_grupo EQUAL 0)
  message(FATAL_ERROR "O grupo dos operadores \"${grupo}\" não existe. Crie-o (groupadd ${grupo}), "
                      "acrescente a ele as contas dos operadores (usermod -aG ${grupo} <conta>) "
                      "e instale de novo.")
endif()

function(executar)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE r ERROR_VARIABLE erro)
  if(NOT r EQUAL 0)
    string(REPLACE ";" " " comando "${ARGN}")
    message(FATAL_ERROR "Falhou: ${comando}\n${erro}")
  endif()
endfunction()

if(NOT EXISTS "${conf}")
  message(STATUS "Installing: ${conf} (modelo: preencha ChaveCriptografia e SenhaFirebird)")
  file(WRITE "${conf}" "[Instalacao]\r\nChaveCriptografia=\r\nUsuarioFirebird=sysdba\r\nSenhaFirebird=\r\n")
endif()

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  # A file left by an earlier layout may belong to an operator's account.
  executar(chown "root:${grupo}" "${pasta}" "${conf}")
else()
  executar(chgrp "${grupo}" "${pasta}" "${conf}")
endif()
executar(chmod 3770 "${pasta}")
executar(chmod 0640 "${conf}")
message(STATUS "Group ${grupo}: ${pasta} 3770, ${conf} 0640")
