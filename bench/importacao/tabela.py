#!/usr/bin/python3
# Prints the benchmark's table from the "name value" lines that run collected.
#   tabela.py RESULTADOS LINHAS
import sys

v = {}
for linha in open(sys.argv[1]):
    partes = linha.split()
    if len(partes) == 2:
        try:
            v[partes[0]] = float(partes[1])
        except ValueError:
            pass


def g(k):
    return v.get(k)


def s(x, largura=9):
    return f"{x:{largura}.2f}" if x is not None else " " * (largura - 1) + "-"


print(f"Importação de {sys.argv[2]} linhas (segundos de relógio; RSS em MB)")
print(f"{'':44}{'MariaDB':>10}{'Firebird':>10}")
pisos = {}
for srv in ("mariadb", "firebird"):
    if srv == "mariadb":
        partes = [g("piso_xml"), g("mariadb_piso_load"), g("mariadb_piso_update"), g("mariadb_piso_consulta")]
    else:
        # The faster of the two client-side methods measured.
        metodos = [x for x in (g("firebird_piso_carga") is not None and g("firebird_piso_merge") is not None
                               and g("firebird_piso_carga") + g("firebird_piso_merge"), g("firebird_piso_bloco"))
                   if x not in (None, False)]
        partes = [g("piso_xml"), min(metodos) if metodos else None, 0.0, g("firebird_piso_consulta")]
    pisos[srv] = sum(partes) if None not in partes else None


def linha(rotulo, m, f):
    print(f"{rotulo:44}{s(m, 10)}{s(f, 10)}")


linha("varelo importar, ponta a ponta", g("mariadb_total"), g("firebird_total"))
linha("  do passo backup ao passo importação", g("mariadb_cli_backup"), g("firebird_cli_backup"))
linha("  do passo importação ao fim", g("mariadb_cli_importacao"), g("firebird_cli_importacao"))
linha("  CPU do processo (user+sys)", g("mariadb_cpu"), g("firebird_cpu"))
linha("  pico de memória (MB)", g("mariadb_rss_mb"), g("firebird_rss_mb"))
linha("  produtos com o NCM da planilha", g("mariadb_gravados"), g("firebird_gravados"))
print("Etapas (mesmas chamadas, cronometradas uma a uma)")
for e, rotulo in (("login", "conexão e login"), ("backup", "backup (consulta + CSV)"),
                  ("leitura", "leitura + mapeamento + conversão"), ("comparacao", "comparação com os produtos"),
                  ("atualizacao", "atualização (transação)")):
    linha("  " + rotulo, g(f"mariadb_etapa_{e}"), g(f"firebird_etapa_{e}"))
print("Memória retida ao fim de cada etapa (MB; pico acumulado entre parênteses, MariaDB)")
for e in ("login", "backup", "leitura", "comparacao", "atualizacao"):
    m, f, h = g(f"mariadb_etapa_rss_{e}"), g(f"firebird_etapa_rss_{e}"), g(f"mariadb_etapa_hwm_{e}")
    print(f"  {e:42}{s(m, 10)}{s(f, 10)}   ({s(h, 1).strip()})")
print("Piso")
linha("  inflar + parsear o XML (libzip+expat)", g("piso_xml"), g("piso_xml"))
linha("  carga das linhas no servidor", g("mariadb_piso_load"), g("firebird_piso_carga"))
linha("  atualização a partir da carga", g("mariadb_piso_update"), g("firebird_piso_merge"))
linha("  (Firebird) EXECUTE BLOCK com as linhas em texto", None, g("firebird_piso_bloco"))
linha("  consulta do backup sozinha", g("mariadb_piso_consulta"), g("firebird_piso_consulta"))
print("  (piso Firebird: o mais rápido entre carga+merge e o bloco)")
linha("  soma do piso", pisos["mariadb"], pisos["firebird"])
linha("Script openpyxl + UPDATE por linha", g("script_total"), None)
linha("  leitura openpyxl", g("script_leitura"), None)
linha("  UPDATEs + commit", g("script_update"), None)
linha("  pico de memória (MB)", g("script_rss_mb"), None)
print("Razões")
for srv in ("mariadb", "firebird"):
    t = g(f"{srv}_total")
    if t and pisos[srv]:
        print(f"  {srv}: varelo / piso = {t / pisos[srv]:.2f} (meta no MariaDB: <= 1.5)")
t = g("mariadb_total")
if t and g("script_total"):
    print(f"  mariadb: script / varelo = {g('script_total') / t:.2f} (meta: >= 4)")

print("Prévia, importação e restauração (operações inteiras, depois do login)")
pisos_previa = {}
for srv in ("mariadb", "firebird"):
    partes = [g(f"{srv}_etapa_leitura"), g(f"{srv}_piso_consulta")]
    pisos_previa[srv] = sum(partes) if None not in partes else None
linha("  prévia da planilha", g("mariadb_operacao_previa"), g("firebird_operacao_previa"))
linha("  leitura + mapeamento + conversão + consulta", pisos_previa["mariadb"], pisos_previa["firebird"])
linha("  importação (backup, relatório)", g("mariadb_operacao_importar"), g("firebird_operacao_importar"))
linha("  restauração do backup de todos os produtos", g("mariadb_operacao_restaurar"),
      g("firebird_operacao_restaurar"))
linha("  produtos com o NCM da planilha após restaurar", g("mariadb_restaurados"), g("firebird_restaurados"))
linha("  pico de memória da prévia (MB)", g("mariadb_operacao_previa_hwm"), g("firebird_operacao_previa_hwm"))
linha("  pico de memória da importação (MB)", g("mariadb_operacao_importar_hwm"), g("firebird_operacao_importar_hwm"))
linha("  pico de memória da restauração (MB)", g("mariadb_operacao_restaurar_hwm"),
      g("firebird_operacao_restaurar_hwm"))
for srv in ("mariadb", "firebird"):
    p, piso = g(f"{srv}_operacao_previa"), pisos_previa[srv]
    if p and piso:
        print(f"  {srv}: prévia / piso = {p / piso:.2f} (meta: <= 1.3)")
    r, i = g(f"{srv}_operacao_restaurar"), g(f"{srv}_operacao_importar")
    if r and i:
        print(f"  {srv}: restauração / importação = {r / i:.2f} (meta: <= 1)")
